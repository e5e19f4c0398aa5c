#pragma once
// pass_messages: the words of commercial's messages about a pass over an
// index, in one place for every shell that runs the pass (the program and
// the page's module). Each returns the whole message, line feed included.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commercial/core/break_marking.h"
#include "commercial/core/foreign_file.h"

namespace commercial {

// "*** ERROR: WHAT".
std::string error_message(std::string_view what);

// The refusal of the index name, plainly a kind of file that is no index.
std::string foreign_file_error(std::string_view name, foreign_kind kind);

// The read or write of the pass that failed, with its error number's text.
std::string pass_failure_error(const break_pass_result& result);

// The n lines of the break list name that named no break (n > 0).
std::string skipped_lines_note(std::string_view list_name, std::uint64_t n);

// The line of the break list list_name that held a closing entry, no break.
std::string closing_entry_note(std::string_view list_name, std::uint64_t line);

// The listing of the index name was cut into runs where time went back,
// first at record.
std::string backwards_note(std::string_view name, std::uint64_t record);

// The listing of the index name left out n breaks (n > 0) that end before
// record 1's time.
std::string left_out_note(std::string_view name, std::uint64_t n);

// The 1 to 31 bytes after the last whole record, and their fate ("ignored",
// "left unchanged", "copied unchanged").
std::string fragment_warning(std::size_t bytes, std::string_view fate);

}  // namespace commercial
