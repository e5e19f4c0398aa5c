#pragma once
// Every form of commercial's messages that a pass over an index or the
// reading of a break list gives (common/message_form.h), each the text
// after the line's "*** ERROR: ", "*** NOTE: " or "*** WARNING: ", its
// varying parts "%s". message_text takes no other. The command line's own
// usage errors are the program's, not the pass's, and stand beside it.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "commercial/core/frame_rate.h"
#include "common/message_form.h"

namespace commercial {

inline constexpr std::array<orvane::message_form, 17> k_message_forms = {{
    // The index: plainly another kind of file (its name, the kind), or a
    // read or write of the pass that failed (the error's text).
    {"foreign_file", "%s is %s, not an index file"},
    {"read_failed", "Couldn't read input: %s"},
    {"write_failed", "Couldn't write output: %s"},
    // Notes on a break list (its name, a count or a line).
    {"skipped_line", "%s: skipped %s line that is not a break (mute, scene marker or two fields)"},
    {"skipped_lines",
     "%s: skipped %s lines that are not breaks (mute, scene marker or two fields)"},
    {"closing_entry", "%s:%s: skipped the closing entry at the last frame, which is not a break"},
    // Notes on a listing (the index's name, a record or a count).
    {"backwards", "%s: times go backwards at record %s; breaks are listed run by run"},
    {"left_out_break", "%s: left out %s break that ends before the first record's time"},
    {"left_out_breaks", "%s: left out %s breaks that end before the first record's time"},
    // The bytes after the last whole record, and their fate.
    {"fragment_byte", "input ends with a partial record of %s byte; %s"},
    {"fragment_bytes", "input ends with a partial record of %s bytes; %s"},
    // The format, form and rate of a list.
    {"frame_rate", k_frame_rate_error},
    {"unknown_list_format", "Unknown break list format %s (%s)"},
    {"unknown_list_writer", "Unknown list format %s (%s)"},
    {"list_needs_rate", "--list=%s needs --fps"},
    // A break list that cannot be read: its name, the line, what is wrong;
    // or, for the whole list, its name and what is wrong.
    {"list_line_error", "%s:%s: %s"},
    {"list_error", "%s: %s"},
}};

// The pattern of a message: one of k_message_forms, or the program does
// not compile.
class listed_pattern {
 public:
  // Not explicit: a call writes the pattern as a literal.
  consteval listed_pattern(const char* pattern) : pattern_(pattern) {  // NOLINT
    if (!orvane::is_listed(k_message_forms, pattern)) {
      throw "a message whose form is not in k_message_forms";
    }
  }
  std::string_view pattern() const { return pattern_; }

 private:
  std::string_view pattern_;
};

// The pattern with each "%s" replaced by the next of values.
std::string message_text(listed_pattern pattern,
                         std::initializer_list<std::string_view> values = {});

}  // namespace commercial
