#pragma once
// records_driver: the driver's step for --records and --records=summary:
// every record's line, or the summary of the columns, on the listing's
// output; the index is only read.

#include <cstdint>

#include "commercial/cli/command_line.h"
#include "commercial/cli/index_stream.h"
#include "commercial/core/break_marking.h"
#include "common/byte_sink.h"
#include "common/message_sink.h"

namespace commercial {

// Writes the lines of --records, or the summary, of input to output. The
// index is input_fd read from start_offset on; when the median of the steps
// needs another pass, a regular file is read again from there, and any
// other input gets a note that the median is unknown. Returns 0, or -1
// when a read or a write failed (result says which).
int run_records_pass(const command_line& line, int input_fd, std::uint64_t start_offset,
                     index_input& input, orvane::byte_sink& output, orvane::message_sink& messages,
                     break_pass_result& result);

}  // namespace commercial
