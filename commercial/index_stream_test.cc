/*
 * Runs index_input and index_output over pipes, where data can arrive in arbitrary pieces and
 * cannot be rewritten in place. The input tests collect the spans from next_records() until an
 * empty one, checking offsets on the way, then compare the total with what was sent. The write end
 * has to be closed for that loop to end.
 */
#include "commercial/index_stream.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

namespace {

std::string as_text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// A pipe that delivers its bytes a few at a time: records arrive split
// across reads and are still handed out whole, as soon as they are complete.
TEST(IndexInput, SlowPipeDeliversWholeRecordsAsTheyArrive) {
  std::string data;
  // 3205 bytes: 100 records of 32, then a fragment of 5.
  for (int i = 0; i < 100 * 32 + 5; ++i) data += static_cast<char>(i * 7);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  unique_fd reader(ends[0]);
  unique_fd writer(ends[1]);
  // Writes of 5 bytes do not line up with 32-byte records, and the pause after every 160 bytes
  // lets the reader catch up with an incomplete one.
  std::thread feeder([&] {
    for (std::size_t at = 0; at < data.size(); at += 5) {
      const std::size_t n = std::min<std::size_t>(5, data.size() - at);
      ASSERT_EQ(write(writer.get(), data.data() + at, n), static_cast<ssize_t>(n));
      if (at % 160 == 0) usleep(100);
    }
    writer.close();
  });
  index_input input(reader.get());
  std::string received;
  for (std::span<std::uint8_t> records; !(records = input.next_records()).empty();) {
    EXPECT_EQ(records.size() % 32, 0u);
    EXPECT_EQ(input.records_offset(), received.size());
    received += as_text(records);
  }
  feeder.join();
  EXPECT_EQ(input.error(), 0);
  EXPECT_EQ(received, data.substr(0, 3200));
  EXPECT_EQ(as_text(input.fragment()), data.substr(3200));
}

TEST(IndexInput, RecordsStraddlingBlocksAreKeptWhole) {
  std::string data;
  for (int i = 0; i < 10 * 32; ++i) data += static_cast<char>(i);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  unique_fd reader(ends[0]);
  {
    // Leaving this scope closes the write end, so the reader meets the end of the data instead of
    // waiting; the 320 bytes fit in the pipe without a reader.
    unique_fd writer(ends[1]);
    ASSERT_EQ(write(writer.get(), data.data(), data.size()), static_cast<ssize_t>(data.size()));
  }
  // Offsets count from 1000, and the 100 bytes asked for round down to three whole records.
  index_input input(reader.get(), 1000, 100);  // 96-byte blocks
  std::string received;
  std::uint64_t expected_offset = 1000;
  for (std::span<std::uint8_t> records; !(records = input.next_records()).empty();) {
    EXPECT_LE(records.size(), 96u);
    EXPECT_EQ(input.records_offset(), expected_offset);
    expected_offset += records.size();
    received += as_text(records);
  }
  EXPECT_EQ(received, data);
  EXPECT_TRUE(input.fragment().empty());
}

TEST(IndexOutput, StreamWritesBlocksAndIgnoresRewrites) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  unique_fd reader(ends[0]);
  unique_fd writer(ends[1]);
  index_output output = index_output::stream(writer.get());
  const std::uint8_t bytes[] = {1, 2, 3};
  EXPECT_EQ(output.rewrite(bytes, 0), 0);
  EXPECT_EQ(output.write_block(bytes), 0);
  writer.close();
  char got[8];
  // Had rewrite written too, 6 bytes would arrive; mark_commercials calls both, so changed records
  // would go out twice.
  EXPECT_EQ(read(reader.get(), got, sizeof got), 3);
}

}  // namespace
