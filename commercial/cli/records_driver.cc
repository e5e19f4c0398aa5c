// records_driver: --records and --records=summary over a descriptor.
#include "commercial/cli/records_driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "commercial/cli/break_driver.h"
#include "commercial/core/record_rows.h"
#include "commercial/core/record_summary.h"

namespace commercial {

// Rows go straight through from input to output; a summary is gathered whole first and written in
// a single call, so a read that fails on the way leaves no partial summary on output.
int run_records_pass(const command_line& line, int input_fd, std::uint64_t start_offset,
                     index_input& input, orvane::byte_sink& output, orvane::message_sink& messages,
                     break_pass_result& result) {
  if (!line.records_summary) return write_record_rows(input, output, result);

  // A regular file can be read again for the median; a pipe cannot.
  struct stat st;
  const bool again_possible = fstat(input_fd, &st) == 0 && S_ISREG(st.st_mode);
  // Declared outside the lambda because again hands out a bare pointer: the second reader has to
  // live until summarise_records returns.
  std::unique_ptr<index_input> pass;
  const read_index_again again = [&]() -> record_source* {
    // The first pass has moved the descriptor's position, so it goes back to start_offset, not to
    // 0: an index that began at byte 100 is read again from byte 100. A null return means no
    // second pass.
    if (!again_possible || lseek(input_fd, static_cast<off_t>(start_offset), SEEK_SET) !=
                               static_cast<off_t>(start_offset))
      return nullptr;
    pass = std::make_unique<index_input>(input_fd, start_offset);
    return pass.get();
  };
  record_summary summary;
  if (summarise_records(input, again, summary, result) != 0) return -1;
  // An index without steps has no median to miss, so it gets no note. The note is no failure: the
  // summary still follows and the return stays 0.
  if (summary.steps.steps != 0 && !summary.steps.median_known) {
    orvane::report_lines(messages, orvane::message_kind::note,
                         "*** NOTE: " + index_name(line) +
                             ": the steps take more than 65536 values; their median needs an "
                             "index that can be read again (a file, not a pipe)\n");
  }
  if (const int error = output.write(format_record_summary(summary)); error != 0) {
    result.failure = marking_failure::write;
    result.error = error;
    return -1;
  }
  return 0;
}

}  // namespace commercial
