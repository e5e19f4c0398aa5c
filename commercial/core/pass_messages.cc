// pass_messages: the texts of the pass's errors, notes and warnings, each
// of its form in k_message_forms.
#include "commercial/core/pass_messages.h"

#include <cstring>

#include "commercial/core/message_forms.h"

namespace commercial {

namespace {

std::string note_message(const std::string& what) { return "*** NOTE: " + what + "\n"; }

}  // namespace

// The copy into a std::string is needed because + does not join a literal and a string_view.
std::string error_message(std::string_view what) {
  return "*** ERROR: " + std::string(what) + "\n";
}

// The form has no article before the kind, so the name of the kind has to bring its own, as in "an
// MPEG transport stream".
std::string foreign_file_error(std::string_view name, foreign_kind kind) {
  return error_message(
      message_text("%s is %s, not an index file", {name, foreign_kind_name(kind)}));
}

// Any failure other than a read is worded as a write, so call this only for a pass that failed.
// The text from strerror may be overwritten by a later call, but it is copied into the message
// before returning.
std::string pass_failure_error(const break_pass_result& result) {
  const char* const reason = std::strerror(result.error);
  return error_message(result.failure == marking_failure::read
                           ? message_text("Couldn't read input: %s", {reason})
                           : message_text("Couldn't write output: %s", {reason}));
}

std::string skipped_lines_note(std::string_view list_name, std::uint64_t n) {
  const std::string count = std::to_string(n);
  // The choice is between two whole calls because listed_pattern is built at compile time: a
  // pattern picked at run time would not compile.
  return note_message(
      n == 1 ? message_text(
                   "%s: skipped %s line that is not a break (mute, scene marker or two fields)",
                   {list_name, count})
             : message_text(
                   "%s: skipped %s lines that are not breaks (mute, scene marker or two fields)",
                   {list_name, count}));
}

std::string closing_entry_note(std::string_view list_name, std::uint64_t line) {
  return note_message(
      message_text("%s:%s: skipped the closing entry at the last frame, which is not a break",
                   {list_name, std::to_string(line)}));
}

std::string backwards_note(std::string_view name, std::uint64_t record) {
  return note_message(
      message_text("%s: times go backwards at record %s; breaks are listed run by run",
                   {name, std::to_string(record)}));
}

std::string left_out_note(std::string_view name, std::uint64_t n) {
  const std::string count = std::to_string(n);
  // Only exactly 1 takes the singular; 0 would read "left out 0 breaks".
  return note_message(
      n == 1 ? message_text("%s: left out %s break that ends before the first record's time",
                            {name, count})
             : message_text("%s: left out %s breaks that end before the first record's time",
                            {name, count}));
}

// The fate fills the second hole as given and ends the sentence, so it should come without a full
// stop or line feed.
std::string fragment_warning(std::size_t bytes, std::string_view fate) {
  const std::string count = std::to_string(bytes);
  return "*** WARNING: " +
         (bytes == 1
              ? message_text("input ends with a partial record of %s byte; %s", {count, fate})
              : message_text("input ends with a partial record of %s bytes; %s", {count, fate})) +
         "\n";
}

}  // namespace commercial
