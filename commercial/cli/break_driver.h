#pragma once
// break_driver: the driver's part for the long options that go beyond one
// window: --list, --edl (with --replace) and --dry-run.

#include <cstdio>

#include "commercial/cli/command_line.h"
#include "commercial/cli/index_stream.h"
#include "commercial/core/message_sink.h"
#include "commercial/core/marking.h"

namespace commercial {

// The usage error of a combination of options that cannot go together, or
// nullptr.
const char* break_options_conflict(const command_line& line);

// True when the command line runs the pass of break lists, listings and dry
// runs rather than the marking pass of one window.
inline bool uses_break_pass(const command_line& line) { return line.list || line.edl || line.dry_run; }

// True when the pass prints a listing on standard output instead of writing
// index records.
inline bool prints_listing(const command_line& line) { return line.list || line.dry_run; }

// The note on the lines of a break list that name no break, if there were.
void print_break_list_note(message_sink* messages, const command_line& line);

// The pass for --list, --edl and --dry-run. window holds -s, -e, -r and -f
// as the plain pass would take them. Records go to output unless the line
// prints a listing, which goes to listing_fd; a listing whose runs were cut
// where time went back gets a note in messages. Returns 0, or -1 when a read
// or a write failed (result says which).
int run_break_options(const command_line& line, const marking_options& window, index_input& input,
                      index_output& output, int listing_fd, message_sink* messages, marking_result& result);

}  // namespace commercial
