#pragma once
// Test helper for the sections of standard-input mode: stream_step fed the
// way dump_stream feeds it, with each step's result and state, and the
// listing of what it built.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/be_cursor.h"
#include "guidedump/core/guide.h"
#include "guidedump/core/guide_dump.h"
#include "guidedump/testing/listing_testing.h"

namespace guidedump {

// What stepping through a snapshot gave: each step's result, and the state
// and channel position after it.
struct stepped {
  std::vector<std::int32_t> results;
  std::vector<std::uint32_t> states;
  std::vector<std::uint32_t> positions;
  std::string err;
  std::size_t consumed = 0;
};

// Feeds bytes to stream_step the way dump_stream does, each section in a
// buffer of exactly its size, until a step asks for nothing or for more
// than is left; at most max_sections sections.
inline stepped step_through(const std::vector<std::uint8_t>& bytes, guide_snapshot& ss,
                            std::size_t max_sections = SIZE_MAX) {
  stepped s;
  auto note = [&](std::int32_t result) {
    s.results.push_back(result);
    s.states.push_back(ss.stream_state);
    s.positions.push_back(ss.guide_header.num_channels_2);
  };
  s.err = messages_of([&](message_sink& m) {
    orvane::be_cursor none;
    std::int32_t asked = stream_step(none, ss, m);
    note(asked);
    for (std::size_t fed = 0; asked > 0 && fed < max_sections; ++fed) {
      const auto size = static_cast<std::size_t>(asked);
      if (bytes.size() - s.consumed < size) break;
      const std::vector<std::uint8_t> section(
          bytes.begin() + static_cast<std::ptrdiff_t>(s.consumed),
          bytes.begin() + static_cast<std::ptrdiff_t>(s.consumed + size));
      s.consumed += size;
      orvane::be_cursor c(section.data(), section.size());
      asked = stream_step(c, ss, m);
      if (asked >= 0) {
        EXPECT_EQ(c.pos, c.end) << "a step reads its whole section";
      }
      note(asked);
    }
  });
  return s;
}

// The listing of the snapshot that stepping through bytes builds.
inline std::string stepped_listing(const std::vector<std::uint8_t>& bytes) {
  guide_snapshot ss;
  step_through(bytes, ss);
  return listing_of([&](dump_writer& w) { dump_snapshot(w, ss); });
}

}  // namespace guidedump
