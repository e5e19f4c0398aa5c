#include "common/standard_descriptors.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// What descriptor fd is in a child whose descriptors in closed were closed,
// and those in read_write put on /dev/zero for reading and writing, before
// reserve_standard_descriptors ran: "r", "w" or "rw" for its access mode,
// then whether a read and a write of one byte fail with EBADF.
std::string descriptor_after_reserving(int fd, std::initializer_list<int> closed,
                                       std::initializer_list<int> read_write = {}) {
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    // The report pipe must not sit on a standard descriptor.
    const int out = fcntl(report[1], F_DUPFD, 10);
    const int zero = open("/dev/zero", O_RDWR);
    for (int c : read_write) dup2(zero, c);
    for (int c : closed) close(c);
    std::string text = orvane::reserve_standard_descriptors() == 0 ? "" : "failed ";
    const int flags = fcntl(fd, F_GETFL);
    const int mode = flags & O_ACCMODE;
    text += flags < 0 ? "closed" : mode == O_RDONLY ? "r" : mode == O_WRONLY ? "w" : "rw";
    char byte = 0;
    text += read(fd, &byte, 1) < 0 && errno == EBADF ? " read:EBADF" : " read:ok";
    text += write(fd, &byte, 1) < 0 && errno == EBADF ? " write:EBADF" : " write:ok";
    if (write(out, text.data(), text.size()) < 0) _exit(2);
    _exit(0);
  }
  close(report[1]);
  std::string text;
  char buffer[128];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return text;
}

TEST(ReserveStandardDescriptors, ClosedOnesAreTakenTheOtherWayRound) {
  EXPECT_EQ(descriptor_after_reserving(0, {0}), "w read:EBADF write:ok");
  EXPECT_EQ(descriptor_after_reserving(1, {1}), "r read:ok write:EBADF");
  EXPECT_EQ(descriptor_after_reserving(2, {2}), "r read:ok write:EBADF");
  EXPECT_EQ(descriptor_after_reserving(0, {0, 1, 2}), "w read:EBADF write:ok");
  EXPECT_EQ(descriptor_after_reserving(1, {0, 1, 2}), "r read:ok write:EBADF");
  EXPECT_EQ(descriptor_after_reserving(2, {0, 2}), "r read:ok write:EBADF");
}

TEST(ReserveStandardDescriptors, OpenOnesAreLeftAsTheyAre) {
  EXPECT_EQ(descriptor_after_reserving(0, {1, 2}, {0}), "rw read:ok write:ok");
  EXPECT_EQ(descriptor_after_reserving(1, {0, 2}, {1}), "rw read:ok write:ok");
  EXPECT_EQ(descriptor_after_reserving(2, {0, 1}, {2}), "rw read:ok write:ok");
}

}  // namespace
