// The one input reader: exact reads, the end of the input, read errors,
// interrupted and piecewise reads, inputs in memory.
#include "guidedump/cli/input_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "guidedump/testing/descriptor_testing.h"

namespace guidedump {

namespace {

// The product i * 7 alone would repeat every 256 bytes. Adding i / 256 makes each block differ by
// one from the block before it, so data shifted by a multiple of 256 is noticed too.
std::vector<std::uint8_t> counting_bytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return bytes;
}

std::vector<std::uint8_t> copy_of(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(InputReader, ReadsExactlyWhatIsAskedForInOrderFromFileAndMemory) {
  const std::vector<std::uint8_t> bytes = counting_bytes(100000);
  const orvane::unique_fd f = fd_holding(bytes);
  input_reader from_file(f.get());
  memory_source from_memory(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
  // Both sources run through the same piece_source calls, so they must agree on sizes, on the end
  // and on what bytes() holds afterwards.
  for (piece_source* in :
       {static_cast<piece_source*>(&from_file), static_cast<piece_source*>(&from_memory)}) {
    SCOPED_TRACE(in == &from_file ? "file" : "memory");
    std::size_t at = 0;
    // These reads take 70808 of the 100000 bytes, which leaves 29192 for the read of 50000 below.
    // The read of 0 bytes must complete with an empty view and not move the position.
    for (const std::size_t size :
         {std::size_t{32}, std::size_t{776}, std::size_t{70000}, std::size_t{0}}) {
      ASSERT_EQ(in->read(size), read_end::complete);
      EXPECT_EQ(copy_of(in->bytes()),
                std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                          bytes.begin() + static_cast<std::ptrdiff_t>(at + size)));
      at += size;
    }
    // Fewer bytes remain than asked for: what is there, and the end.
    EXPECT_EQ(in->read(50000), read_end::input_ended);
    EXPECT_EQ(
        copy_of(in->bytes()),
        std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end()));
    // A further read at the end gives an empty view, not the bytes of the read before.
    EXPECT_EQ(in->read(1), read_end::input_ended);
    EXPECT_TRUE(in->bytes().empty());
  }
}

TEST(InputReader, BytesThatArriveInSmallPiecesMakeOneRead) {
  const std::vector<std::uint8_t> bytes = counting_bytes(20000);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    for (std::size_t done = 0; done < bytes.size(); done += 7) {
      const std::size_t n = std::min<std::size_t>(7, bytes.size() - done);
      if (write(fds[1], bytes.data() + done, n) != static_cast<ssize_t>(n)) break;
    }
    // Closing the write end, also after a failed write, is what gives the reader its end of input;
    // without it skip_rest would wait forever.
    close(fds[1]);
  });
  input_reader in(fds[0]);
  EXPECT_EQ(in.read(bytes.size()), read_end::complete);
  EXPECT_EQ(copy_of(in.bytes()), bytes);
  writer.join();
  EXPECT_EQ(in.skip_rest(), read_end::complete);
  close(fds[0]);
}

TEST(InputReader, ReadErrorKeepsItsReason) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  // A directory can be opened for reading, but read on it fails with EISDIR, which gives an error
  // without any bytes.
  const orvane::unique_fd f(open(dir.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(f.valid());
  input_reader in(f.get());
  EXPECT_EQ(in.read(32), read_end::read_error);
  EXPECT_EQ(in.error(), EISDIR);
  EXPECT_TRUE(in.bytes().empty());
}

TEST(InputReader, SkipRestReadsToTheEndWithoutKeepingIt) {
  const std::vector<std::uint8_t> bytes = counting_bytes(300000);
  const orvane::unique_fd f = fd_holding(bytes);
  input_reader in(f.get());
  // The short read first shows that skip_rest carries on from the current position; the position
  // it leaves must be the end of the file.
  ASSERT_EQ(in.read(10), read_end::complete);
  EXPECT_EQ(in.skip_rest(), read_end::complete);
  EXPECT_EQ(lseek(f.get(), 0, SEEK_CUR), static_cast<off_t>(bytes.size()));
  EXPECT_EQ(in.read(1), read_end::input_ended);
}

}  // namespace

}  // namespace guidedump
