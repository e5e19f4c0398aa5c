/*
 * Runs the read and write helpers on real descriptors: pipes, a temporary file and /dev/full.
 * Pipes provide partial transfers, waiting reads and the end of input, with a second thread at the
 * other end where one side has to wait. The interruption test also changes the process's SIGALRM
 * handler and real-time timer, and puts the handler back before its final checks.
 */
#include "common/descriptor_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "common/unique_fd.h"

namespace {

// Shared between the signal handler and the writer thread, hence atomic.
std::atomic<int> g_interruptions{0};
void count_interruption(int) { ++g_interruptions; }

// If pipe fails, both ends stay invalid, so a test checks read_end before using either.
struct pipe_pair {
  pipe_pair() {
    int fds[2];
    if (pipe(fds) == 0) {
      read_end = orvane::unique_fd(fds[0]);
      write_end = orvane::unique_fd(fds[1]);
    }
  }
  orvane::unique_fd read_end;
  orvane::unique_fd write_end;
};

TEST(DescriptorIo, WriteAllDeliversEveryByteThroughAPipeThatTakesThemInPieces) {
  pipe_pair p;
  ASSERT_TRUE(p.read_end.valid());
  // One MiB exceeds the usual capacity of a pipe, so the writer depends on the reader thread
  // draining it at the same time.
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t got; (got = orvane::read_some(p.read_end.get(), std::span<char>(buffer))) > 0;) {
      received.append(buffer, static_cast<std::size_t>(got));
    }
  });
  EXPECT_EQ(orvane::write_all(p.write_end.get(), bytes), 0);
  // The reader stops at the end of input, which comes once the write end is closed; joining first
  // would hang.
  p.write_end.close();
  reader.join();
  EXPECT_EQ(received, bytes);
}

TEST(DescriptorIo, WriteAtAnOffsetLeavesThePositionAlone) {
  std::FILE* scratch = std::tmpfile();
  ASSERT_NE(scratch, nullptr);
  const int fd = fileno(scratch);
  ASSERT_EQ(orvane::write_all(fd, std::string_view("abcdef")), 0);
  ASSERT_EQ(orvane::write_all(fd, std::string_view("XY"), 2), 0);
  // The position is still 6, where the first write left it, although the second one ended at
  // offset 4.
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 6);
  char back[7] = {};
  ASSERT_EQ(pread(fd, back, 6, 0), 6);
  EXPECT_STREQ(back, "abXYef");
  std::fclose(scratch);
}

TEST(DescriptorIo, FailedWritesAreReportedWithTheirErrorNumber) {
  // On Linux, /dev/full opens normally but fails writes with ENOSPC.
  const orvane::unique_fd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full.valid());
  errno = 0;
  EXPECT_EQ(orvane::write_all(full.get(), std::string_view("x")), -1);
  EXPECT_EQ(errno, ENOSPC);
  orvane::descriptor_sink sink(full.get());
  EXPECT_EQ(sink.write(std::string_view("x")), ENOSPC);
  orvane::descriptor_sink closed(-1);
  EXPECT_EQ(closed.write(std::string_view("x")), EBADF);
  // Nothing to write succeeds even where writing would fail.
  EXPECT_EQ(sink.write(std::string_view()), 0);
}

// A signal that arrives while a read waits (with no SA_RESTART) interrupts
// the call; read_some waits on and returns what then arrives.
TEST(DescriptorIo, InterruptedReadIsTriedAgain) {
  pipe_pair p;
  ASSERT_TRUE(p.read_end.valid());
  struct sigaction action = {};
  action.sa_handler = count_interruption;
  sigemptyset(&action.sa_mask);
  struct sigaction previous = {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  g_interruptions = 0;
  // The first signal comes after 10 ms and further ones every 10 ms, until the writer stops the
  // timer.
  const itimerval every_10ms{{0, 10000}, {0, 10000}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every_10ms, nullptr), 0);
  std::thread writer([&] {
    while (g_interruptions < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A zero timer value disarms it. This happens before the write, so the timer is off by the
    // time the old handler returns; a late SIGALRM under the default action would end the process.
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    orvane::write_all(p.write_end.get(), std::string_view("late"));
  });
  char buffer[16];
  const ssize_t got = orvane::read_some(p.read_end.get(), std::span<char>(buffer));
  writer.join();
  sigaction(SIGALRM, &previous, nullptr);
  ASSERT_EQ(got, 4);
  EXPECT_EQ(std::string(buffer, 4), "late");
  EXPECT_GE(g_interruptions.load(), 3);
}

TEST(DescriptorIo, ReadSomeGivesZeroAtTheEnd) {
  pipe_pair p;
  ASSERT_TRUE(p.read_end.valid());
  p.write_end.close();
  std::uint8_t buffer[4];
  EXPECT_EQ(orvane::read_some(p.read_end.get(), std::span<std::uint8_t>(buffer)), 0);
}

}  // namespace
