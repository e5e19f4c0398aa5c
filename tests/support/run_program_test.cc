#include "tests/support/run_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// A descriptor the test holds open, without close-on-exec, is closed in the
// program; standard input, output and error are open.
TEST(RunProgram, ProgramGetsOnlyTheStandardDescriptors) {
  const int held = open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 3);
  const std::string script =
      "for fd in 0 1 2 " + std::to_string(held) +
      "; do if [ -e /proc/self/fd/$fd ]; then echo $fd open; else echo $fd closed; fi; done";
  const run_result result = run_program("/bin/sh", {"-c", script});
  close(held);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "0 open\n1 open\n2 open\n" + std::to_string(held) + " closed\n");
  EXPECT_EQ(result.err, "");
}

}  // namespace
