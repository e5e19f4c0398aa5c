/*
 * Checks that unique_fd closes what it owns exactly when it should, using fcntl to ask the system
 * whether a descriptor number is still open.
 */
#include "common/unique_fd.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace {

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, CloseReportsAFailedClose) {
  orvane::unique_fd bad(987654);
  EXPECT_EQ(bad.close(), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_FALSE(bad.valid());
  // The failed close already gave up the number, so this one has nothing to close and succeeds.
  EXPECT_EQ(bad.close(), 0);
}

TEST(UniqueFd, OwnerClosesMovesAndReleases) {
  int raw = -1;
  {
    orvane::unique_fd fd(open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    raw = fd.get();
    orvane::unique_fd moved(std::move(fd));
    EXPECT_FALSE(fd.valid());
    EXPECT_EQ(moved.get(), raw);
    orvane::unique_fd assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.get(), raw);
    EXPECT_TRUE(is_open(raw));
  }
  // Three owners were destroyed at the brace, but the two moved-from ones held -1, so raw was
  // closed once, by assigned.
  EXPECT_FALSE(is_open(raw));

  orvane::unique_fd kept(open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int released = kept.release();
  EXPECT_FALSE(kept.valid());
  EXPECT_TRUE(is_open(released));
  orvane::unique_fd replaced(open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int old = replaced.get();
  // Move assignment closes the descriptor held so far, then takes over the new one.
  replaced = orvane::unique_fd(released);
  EXPECT_FALSE(is_open(old));
  EXPECT_EQ(replaced.get(), released);
}

}  // namespace
