/*
 * Tests index_input and index_output on real pipes, files and devices, so that short reads, ends
 * of input and errors come from the system itself. The input tests put known bytes into a pipe,
 * join the runs that next_records() returns, and compare them, their offsets and the final
 * fragment with what was written. The output tests check which of write_block() and rewrite()
 * takes effect for each kind of output, and one runs the marking pass from an input that starts
 * partway into its file to an in-place output.
 */
#include "commercial/cli/index_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "commercial/core/break_marking.h"
#include "commercial/testing/index_testing.h"
#include "common/unique_fd.h"

namespace commercial {

namespace {

std::string as_text(std::span<const std::uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The span points into text, so a temporary string made from a literal serves only until the end
// of the full expression that holds the call.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A pipe that delivers its bytes a few at a time: records arrive split
// across reads and are still handed out whole, as soon as they are complete.
TEST(IndexStream, InputSlowPipeDeliversWholeRecordsAsTheyArrive) {
  std::string data;
  // 3205 bytes: 100 whole records and 5 bytes that must end up in the fragment.
  for (int i = 0; i < 100 * 32 + 5; ++i) data += static_cast<char>(i * 7);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  orvane::unique_fd reader(ends[0]);
  orvane::unique_fd writer(ends[1]);
  std::thread feeder([&] {
    // Five does not divide 32, so record ends mostly fall inside a write.
    for (std::size_t at = 0; at < data.size(); at += 5) {
      const std::size_t n = std::min<std::size_t>(5, data.size() - at);
      ASSERT_EQ(write(writer.get(), data.data() + at, n), static_cast<ssize_t>(n));
      // A pause after every 32 writes lets the reader drain the pipe and meet a partial record.
      if (at % 160 == 0) usleep(100);
    }
    // The reading loop ends only when the pipe's last write end is closed.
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

// Sends 320 bytes through a buffer smaller than the data, so it must be refilled several times
// without losing bytes or miscounting offsets.
TEST(IndexStream, InputRecordsStraddlingBlocksAreKeptWhole) {
  std::string data;
  for (int i = 0; i < 10 * 32; ++i) data += static_cast<char>(i);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  orvane::unique_fd reader(ends[0]);
  {
    // The inner scope closes the write end before reading starts; the data is small enough for the
    // pipe to hold it with nobody reading yet.
    orvane::unique_fd writer(ends[1]);
    ASSERT_EQ(write(writer.get(), data.data(), data.size()), static_cast<ssize_t>(data.size()));
  }
  index_input input(reader.get(), 1000, 100);  // 96-byte blocks
  std::string received;
  std::uint64_t expected_offset = 1000;
  // Full reads would give runs of 96, 96, 96 and 32 bytes at offsets 1000, 1096, 1192 and 1288.
  for (std::span<std::uint8_t> records; !(records = input.next_records()).empty();) {
    EXPECT_LE(records.size(), 96u);
    EXPECT_EQ(input.records_offset(), expected_offset);
    expected_offset += records.size();
    received += as_text(records);
  }
  EXPECT_EQ(received, data);
  EXPECT_TRUE(input.fragment().empty());
}

// A peek reads until it has the bytes asked for, however the pipe splits
// them, and hands out nothing: the records then come out as without it.
TEST(IndexStream, InputPeekWaitsForItsBytesAndLosesNone) {
  std::string data;
  for (int i = 0; i < 60 * 32 + 7; ++i) data += static_cast<char>(i * 11);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  orvane::unique_fd reader(ends[0]);
  orvane::unique_fd writer(ends[1]);
  std::thread feeder([&] {
    for (std::size_t at = 0; at < data.size(); at += 100) {
      const std::size_t n = std::min<std::size_t>(100, data.size() - at);
      ASSERT_EQ(write(writer.get(), data.data() + at, n), static_cast<ssize_t>(n));
      usleep(100);
    }
    writer.close();
  });
  index_input input(reader.get(), 64);
  // 1504 bytes are 47 records; a read may bring in more than was asked for, so only the lower
  // bound is fixed.
  const std::span<const std::uint8_t> head = input.peek(1504);
  ASSERT_GE(head.size(), 1504u);
  EXPECT_EQ(as_text(head), data.substr(0, head.size()));
  std::string received;
  for (std::span<std::uint8_t> records; !(records = input.next_records()).empty();) {
    // The first run must still start at 64, which shows that peeking did not advance the offset.
    EXPECT_EQ(input.records_offset(), 64 + received.size());
    received += as_text(records);
  }
  feeder.join();
  EXPECT_EQ(input.error(), 0);
  EXPECT_EQ(received, data.substr(0, 60 * 32));
  EXPECT_EQ(as_text(input.fragment()), data.substr(60 * 32));
}

// An input shorter than the peek gives all it has; one whose read fails
// gives nothing, and the records that follow report the error as usual.
TEST(IndexStream, InputPeekAtAShortOrAFailingInput) {
  // 70 bytes make two whole records and a fragment of 6.
  const std::string data = std::string(70, 'r');
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  orvane::unique_fd reader(ends[0]);
  {
    orvane::unique_fd writer(ends[1]);
    ASSERT_EQ(write(writer.get(), data.data(), data.size()), static_cast<ssize_t>(data.size()));
  }
  index_input input(reader.get());
  EXPECT_EQ(as_text(input.peek(1504)), data);
  // The input has already ended, so this second peek reads nothing more and returns the same
  // buffered bytes.
  EXPECT_EQ(as_text(input.peek(1504)), data);
  EXPECT_EQ(input.next_records().size(), 64u);
  // This call drops the 64 bytes handed out and finds only 6 left, which is what makes fragment()
  // available.
  EXPECT_TRUE(input.next_records().empty());
  EXPECT_EQ(as_text(input.fragment()), data.substr(64));
  EXPECT_EQ(input.error(), 0);

  // A directory can be opened for reading, but reading from it fails with EISDIR, which gives a
  // read error on demand.
  orvane::unique_fd folder(
      open(std::filesystem::temp_directory_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.valid());
  index_input failing(folder.get());
  EXPECT_TRUE(failing.peek(1504).empty());
  EXPECT_EQ(failing.error(), EISDIR);
  EXPECT_TRUE(failing.next_records().empty());
  EXPECT_EQ(failing.error(), EISDIR);
}

TEST(IndexStream, OutputStreamWritesBlocksAndIgnoresRewrites) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  orvane::unique_fd reader(ends[0]);
  orvane::unique_fd writer(ends[1]);
  index_output output = index_output::stream(writer.get());
  const std::uint8_t bytes[] = {1, 2, 3};
  // Had this call written its bytes too, the read below would find 6 instead of 3; got has room
  // for that.
  EXPECT_EQ(output.rewrite(bytes, 0), 0);
  EXPECT_EQ(output.write_block(bytes), 0);
  writer.close();
  char got[8];
  EXPECT_EQ(read(reader.get(), got, sizeof got), 3);
}

// In place, each changed record goes back to the file offset it was read
// from, which need not be the file's start.
TEST(IndexStream, OutputInPlaceWritesAtTheOffsetTheRecordsWereReadFrom) {
  const std::string input = make_record(0, 0) + make_record(0, 0);
  const std::string path =
      (std::filesystem::temp_directory_path() / "index-stream-XXXXXX").string();
  std::string in_name = path;
  orvane::unique_fd in(mkstemp(in_name.data()));
  std::string out_name = path;
  orvane::unique_fd out(mkstemp(out_name.data()));
  ASSERT_TRUE(in.valid() && out.valid());
  // The open descriptors keep both files usable, and their space is freed once these are closed.
  unlink(in_name.c_str());
  unlink(out_name.c_str());
  const std::string before = std::string(100, 'x') + input;
  ASSERT_EQ(write(in.get(), before.data(), before.size()), static_cast<ssize_t>(before.size()));
  // The descriptor must be moved by hand to match the start offset given to index_input, which
  // does no seeking itself.
  lseek(in.get(), 100, SEEK_SET);
  // As long as the whole input, 100 + 2 * 32 bytes, and held in a separate file, so that any byte
  // written needlessly replaces a dash.
  const std::string sentinel(164, '-');
  ASSERT_EQ(write(out.get(), sentinel.data(), sentinel.size()), 164);
  index_input records_in(in.get(), 100);
  index_output records_out = index_output::in_place(out.get());
  const std::vector<time_span> at_zero = {{0, 0}};
  break_pass_options options;
  options.breaks = at_zero;
  break_pass_result result;
  ASSERT_EQ(run_break_pass(records_in, &records_out, options, nullptr, result), 0);
  // Only the second record changed, and it was read at 100 + 32 = 132; the dashes before it show
  // that the unchanged first record was not written.
  EXPECT_EQ(contents(out.get()), std::string(132, '-') + make_record(1, 0));
}

// A stream takes every byte; a failed write comes back as its error number.
TEST(IndexStream, OutputStreamFailureComesBackAsItsErrorNumber) {
  // Every write to /dev/full fails with ENOSPC.
  orvane::unique_fd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full.valid());
  index_output output = index_output::stream(full.get());
  EXPECT_EQ(output.write_block(bytes_of("x")), ENOSPC);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  orvane::unique_fd reader(ends[0]);
  orvane::unique_fd writer(ends[1]);
  // A pipe has no file offsets, so a write at a given position fails with ESPIPE.
  EXPECT_EQ(index_output::in_place(writer.get()).rewrite(bytes_of("x"), 0), ESPIPE);
}

}  // namespace

}  // namespace commercial
