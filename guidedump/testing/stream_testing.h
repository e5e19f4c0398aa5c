#pragma once
// Test helpers for standard-input mode: dump_stream over bytes in memory,
// with its listing and messages, and counts of a listing's lines.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/byte_sink.h"
#include "common/unique_fd.h"
#include "guidedump/cli/driver.h"
#include "guidedump/cli/input_reader.h"
#include "guidedump/cli/system_local_time.h"
#include "guidedump/core/output_forms.h"
#include "guidedump/testing/descriptor_testing.h"
#include "guidedump/testing/listing_testing.h"

namespace guidedump {

struct streamed {
  int result = 0;
  std::string listing;
  std::string err;
};

// What run(form) lists through a listing form in memory, what it returns
// and its messages.
template <typename F>
streamed listed_run(F run) {
  streamed s;
  collected_messages messages;
  orvane::memory_sink out;
  {
    listing_output form(out, system_local_time, messages);
    s.result = run(static_cast<snapshot_output&>(form));
    EXPECT_EQ(form.finish(), 0);
  }
  s.listing = out.bytes();
  s.err = messages.text();
  return s;
}

// What a run of dump_stream over in lists, and its messages.
inline streamed dump_stream_of(input_reader& in) {
  return listed_run([&](snapshot_output& form) { return dump_stream(in, form); });
}

inline streamed dump_stream_of(int fd) {
  input_reader in(fd);
  return dump_stream_of(in);
}

inline streamed dump_stream_of(const std::vector<std::uint8_t>& bytes) {
  const orvane::unique_fd fd = fd_holding(bytes);
  return dump_stream_of(fd.get());
}

// The number of lines of text that are exactly line.
inline std::size_t count_of(const std::string& text, const std::string& line) {
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    if (text.compare(start, end - start, line) == 0) ++count;
    start = end + 1;
  }
  return count;
}

// Lines of a dump_snapshot listing: the snapshot's own channels and shows
// (the show that each guide channel holds stands deeper).
inline const std::string k_channel_line = "    Guide Channel {";
inline const std::string k_show_line = "    Orvane Show {";

}  // namespace guidedump
