// break_driver: the marking pass of a window, --list, --edl and --dry-run.
#include "commercial/cli/break_driver.h"

#include <string>
#include <vector>

#include "commercial/core/pass_report.h"

namespace commercial {

std::string index_name(const command_line& line) {
  // The operand wins over -i when both are given.
  if (!line.operands.empty()) return line.operands.front();
  if (line.names(named_file::input)) return line.input_name();
  return "(standard input)";
}

int run_marking_pass(const command_line& line, const break_list& breaks,
                     const marking_options& window, record_source& input, record_sink& output,
                     orvane::byte_sink& listing_sink, orvane::message_sink& messages,
                     break_pass_result& result) {
  // -s and -e: the window as the one span of nanoseconds it holds.
  std::vector<time_span> window_span;
  // window_span belongs to this function, so it is still alive when either pass below runs.
  break_pass_options options = window_pass_options(window, window_span);
  if (line.list) {
    // The window's breaks are dropped and the mode keeps the marks; the other options still come
    // from the window.
    options.breaks = {};
    options.mode = break_mode::keep;
  } else if (line.edl) {
    options.breaks = breaks.breaks;
    // --replace is tested first because line.add is true by default: tested later, --edl --replace
    // would run as a plain add.
    options.mode = line.replace ? break_mode::replace
                   : line.add   ? break_mode::add
                                : break_mode::remove;
  }
  // Only this call receives output, so the listing pass below has no sink for records.
  if (!prints_listing(line)) return run_break_pass(input, &output, options, nullptr, result);

  // A dry run lists as edl whatever --edl-format says.
  break_listing listing(line.list ? line.list_format : list_format::edl, listing_sink,
                        line.list_options.rate);
  return run_listing_pass(input, options, listing, index_name(line), line.dry_run, messages,
                          result);
}

}  // namespace commercial
