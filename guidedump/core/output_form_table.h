#pragma once
// output_form_table: every output form named once: its word, the name and
// file type its output is saved under, how large it can be, and how it is
// made. The command line's options, the driver and the browser module's
// forms (by their place in the table) all come from here.

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "common/byte_sink.h"
#include "guidedump/core/local_time.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/snapshot_output.h"

namespace guidedump {

// The form a run prints its inputs in; each is its place in the table.
enum class output_form {
  text,   // the labelled listing (the default)
  json,   // one JSON object per input, one per line
  xmltv,  // one XMLTV document for all inputs
  check,  // no listing: only the messages, and a status that says whether all was well
  map,    // every byte of each input in one line: offset, size, path and value
};

struct output_form_row {
  output_form form;
  std::string_view word;       // the page's name of the form; its option is "--" and the word
  bool has_option;             // the listing, the default, has none
  std::string_view name;       // what the page's download calls it
  std::string_view mime_type;  // of its output saved as a file; empty: it writes none
  std::string_view suffix;     // of that file's name
  std::size_t factor;          // output_factors.h: at most this many bytes an input byte
  // The form over out, messages passed on to next; local_time is the
  // shell's conversion for the forms that print local times.
  std::unique_ptr<snapshot_output> (*make)(orvane::byte_sink& out, local_time_function local_time,
                                           message_sink& next);
  // A second option of the form, "--WORD=VARIANT", or empty; and the form
  // as it makes it.
  std::string_view variant = {};
  std::unique_ptr<snapshot_output> (*make_variant)(orvane::byte_sink& out,
                                                   local_time_function local_time,
                                                   message_sink& next) = nullptr;
};

// Every form, in the order of output_form.
std::span<const output_form_row> output_form_rows();

const output_form_row& output_form_of(output_form form);

// The form over out, as its row makes it (its variant, when variant is
// true and the row has one).
std::unique_ptr<snapshot_output> make_output(output_form form, orvane::byte_sink& out,
                                             local_time_function local_time, message_sink& next,
                                             bool variant = false);

}  // namespace guidedump
