// break_driver: the marking pass of a window, --list, --edl and --dry-run.
#include "commercial/cli/break_driver.h"

#include <string>
#include <vector>

#include "commercial/core/pass_messages.h"

namespace commercial {

void print_break_list_note(orvane::message_sink& messages, const command_line& line,
                           const break_list& breaks) {
  if (!line.edl) return;
  const std::string notes = break_list_notes(line.edl_name, breaks);
  if (!notes.empty()) orvane::report_lines(messages, orvane::message_kind::note, notes);
}

namespace {

// The index in messages: the file operand, the -i file or standard input.
std::string index_name(const command_line& line) {
  if (!line.operands.empty()) return line.operands.front();
  if (line.names(named_file::input)) return line.input_name();
  return "(standard input)";
}

}  // namespace

int run_marking_pass(const command_line& line, const break_list& breaks,
                     const marking_options& window, record_source& input, record_sink& output,
                     orvane::byte_sink& listing_sink, orvane::message_sink& messages,
                     break_pass_result& result) {
  // -s and -e: the window as the one span of nanoseconds it holds.
  std::vector<time_span> window_span;
  break_pass_options options = window_pass_options(window, window_span);
  if (line.list) {
    options.breaks = {};
    options.mode = break_mode::keep;
  } else if (line.edl) {
    options.breaks = breaks.breaks;
    options.mode = line.replace ? break_mode::replace
                   : line.add   ? break_mode::add
                                : break_mode::remove;
  }
  if (!prints_listing(line)) return run_break_pass(input, &output, options, nullptr, result);

  break_listing listing(line.list ? line.list_format : list_format::edl, listing_sink,
                        line.list_options.rate);
  int status = run_break_pass(input, nullptr, options, &listing, result);
  if (result.backwards_record != 0) {
    orvane::report_lines(messages, orvane::message_kind::note,
                         backwards_note(index_name(line), result.backwards_record));
  }
  if (listing.left_out() != 0) {
    orvane::report_lines(messages, orvane::message_kind::note,
                         left_out_note(index_name(line), listing.left_out()));
  }
  if (status == 0 && line.dry_run) {
    listing.add_line("## " + std::to_string(result.changed) +
                     (result.changed == 1 ? " record" : " records") + " would change");
  }
  if (status == 0) {
    if (const int error = listing.finish(result.last_offset); error != 0) {
      result.failure = marking_failure::write;
      result.error = error;
      status = -1;
    }
  }
  return status;
}

}  // namespace commercial
