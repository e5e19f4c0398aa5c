// break_driver: checks and the pass of --list, --edl and --dry-run.
#include "commercial/cli/break_driver.h"

#include <cerrno>
#include <string>
#include <vector>

#include "commercial/core/break_marking.h"

namespace commercial {

const char* break_options_conflict(const command_line& line) {
  if (line.list && (line.start_given || line.end_given || !line.add || line.output.valid() || line.edl ||
                    line.replace || line.dry_run)) {
    return "--list changes nothing: it takes no -s, -e, -r, -o, --edl, --replace or --dry-run";
  }
  if (line.edl && (line.start_given || line.end_given)) {
    return "--edl takes the place of -s and -e: use one or the other";
  }
  if (line.replace && !line.edl) return "--replace needs --edl";
  if (line.replace && !line.add) return "--replace clears and sets the marks: it takes no -r";
  return nullptr;
}

void print_break_list_note(message_sink* messages, const command_line& line) {
  if (!line.edl || line.breaks.skipped == 0) return;
  const std::uint64_t n = line.breaks.skipped;
  messages->report("*** NOTE: " + line.edl_name + ": skipped " + std::to_string(n) +
                   (n == 1 ? " line that is not a break" : " lines that are not breaks") +
                   " (mute, scene marker or two fields)\n");
}

namespace {

// The index in messages: the file operand, the -i file or standard input.
std::string index_name(const command_line& line) {
  if (!line.operands.empty()) return line.operands.front();
  if (line.input.valid()) return line.input_name;
  return "(standard input)";
}

}  // namespace

int run_break_options(const command_line& line, const marking_options& window, index_input& input,
                      index_output& output, int listing_fd, message_sink* messages, marking_result& result) {
  break_pass_options options;
  const auto bits = static_cast<std::uint8_t>(window.mask & 0xFFu);
  options.bits = bits;
  options.listed_bits = bits;
  // -s and -e under --dry-run: the window as the one span of nanoseconds
  // that the marking pass takes it to be.
  std::vector<time_span> window_span;
  if (line.list) {
    options.mode = break_mode::keep;
  } else if (line.edl) {
    options.breaks = line.breaks.breaks;
    options.mode = line.replace ? break_mode::replace : line.add ? break_mode::add : break_mode::remove;
  } else {
    const marking_window prepared = prepare_window(window);
    if (!prepared.empty) window_span.push_back({prepared.first, prepared.last});
    options.breaks = window_span;
    options.mode = line.add ? break_mode::add : break_mode::remove;
  }

  break_pass_result pass;
  int status = 0;
  if (prints_listing(line)) {
    break_listing listing(line.list ? line.list_format : listing_format::edl, listing_fd);
    status = run_break_pass(input, nullptr, options, &listing, pass);
    if (pass.backwards_record != 0) {
      messages->report("*** NOTE: " + index_name(line) + ": times go backwards at record " +
                       std::to_string(pass.backwards_record) + "; breaks are listed run by run\n");
    }
    if (status == 0 && line.dry_run) {
      listing.add_line("## " + std::to_string(pass.changed) + (pass.changed == 1 ? " record" : " records") +
                       " would change");
    }
    if (status == 0 && listing.finish(pass.last_offset) != 0) {
      pass.failure = marking_failure::write;
      pass.error = errno;
      status = -1;
    }
  } else {
    status = run_break_pass(input, &output, options, nullptr, pass);
  }
  result.records = pass.records;
  result.fragment_bytes = pass.fragment_bytes;
  result.failure = pass.failure;
  result.error = pass.error;
  return status;
}

}  // namespace commercial
