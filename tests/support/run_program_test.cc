#include "tests/support/run_program.h"

#include <fcntl.h>
#include <signal.h>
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

// The file-size limit binds the program: a shell's command that writes
// past it is ended by SIGXFSZ, with the file cut at the limit.
TEST(RunProgram, FileSizeLimitBindsTheProgram) {
  temp_dir dir;
  run_options options;
  options.stdout_path = dir.file("out");
  options.file_size_limit = 4096;
  const run_result result = run_program("/bin/sh", {"-c", "head -c 5000 /dev/zero"}, options);
  EXPECT_EQ(result.status, 128 + SIGXFSZ);
  EXPECT_EQ(read_file(dir.file("out")), std::string(4096, '\0'));
}

}  // namespace
