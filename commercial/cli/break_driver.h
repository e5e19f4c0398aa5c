#pragma once
// break_driver: the driver's step that runs the marking pass, for one
// window, --list, --edl (with --replace) and --dry-run.

#include <string>

#include "commercial/cli/command_line.h"
#include "commercial/core/break_marking.h"
#include "commercial/core/lists/break_list.h"
#include "commercial/core/marking.h"
#include "commercial/core/record_blocks.h"
#include "common/message_sink.h"

namespace commercial {

// True when the pass prints a listing on standard output instead of writing
// index records.
inline bool prints_listing(const command_line& line) {
  return line.list || line.dry_run || line.records;
}

// The index in messages: the file operand, the -i file or standard input.
std::string index_name(const command_line& line);

// The marking pass: --list, --edl with its breaks, or the window of -s, -e,
// -r and -f (window), written or, under --dry-run, listed. Records go to output unless
// the line prints a listing, which goes to listing; a listing whose runs
// were cut where time went back gets a note in messages. Returns 0, or -1
// when a read or a write failed (result says which).
int run_marking_pass(const command_line& line, const break_list& breaks,
                     const marking_options& window, record_source& input, record_sink& output,
                     orvane::byte_sink& listing, orvane::message_sink& messages,
                     break_pass_result& result);

}  // namespace commercial
