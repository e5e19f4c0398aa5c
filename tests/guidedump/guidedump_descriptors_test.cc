// guidedump started with standard input, output or error closed: a closed
// standard input or output fails as it always has, and a closed standard
// error swallows the messages without touching any file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

const std::string k_program = GUIDEDUMP_PATH;

// The 808 bytes of a snapshot without channels whose header holds version
// 0x00030002, so that parsing it reports a soft check.
std::string snapshot_without_channels() {
  const std::uint32_t header[8] = {0x00030002, 32, 0, 0, 32, 32 + 776, 32 + 776, 1};
  std::string bytes;
  for (const std::uint32_t word : header) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(word >> shift);
  }
  return bytes + std::string(776, '\0');
}

run_options closed(bool in, bool out, bool err) {
  run_options options;
  options.close_stdin = in;
  options.close_stdout = out;
  options.close_stderr = err;
  return options;
}

TEST(GuidedumpDescriptors, ClosedStandardInputOrOutputFailsAsBefore) {
  temp_dir dir;
  const std::string file = dir.file("a.snap");
  write_file(file, snapshot_without_channels());
  const std::string write_error = "guidedump: error writing standard output: Bad file descriptor\n";
  const std::string read_error = "Couldn't read standard input: Bad file descriptor\n";
  run_options from_file_stdin = closed(false, true, false);
  from_file_stdin.stdin_path = file;
  struct closed_case {
    const char* name;
    std::vector<std::string> args;
    run_options options;
    int status;
    std::string err_end;  // what standard error ends with
  };
  const closed_case cases[] = {
      {"standard input closed", {}, closed(true, false, false), 255, read_error},
      {"standard input and output closed",
       {},
       closed(true, true, false),
       1,
       read_error + write_error},
      {"file, standard output closed", {file}, closed(false, true, false), 1, write_error},
      {"standard input, standard output closed", {}, from_file_stdin, 1, write_error},
      // The failed write stops the program: the missing file is never opened.
      {"file and missing file, standard output closed",
       {file, dir.file("missing")},
       closed(false, true, false),
       1,
       write_error},
  };
  for (const closed_case& c : cases) {
    SCOPED_TRACE(c.name);
    const run_result r = run_program(k_program, c.args, c.options);
    EXPECT_EQ(r.status, c.status);
    ASSERT_GE(r.err.size(), c.err_end.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - c.err_end.size()), c.err_end);
    if (c.options.close_stdout) {
      EXPECT_EQ(r.out, "");
    }
  }

  // A file argument with standard input closed is listed as usual.
  const run_result open = run_program(k_program, {file});
  const run_result no_input = run_program(k_program, {file}, closed(true, false, false));
  EXPECT_EQ(no_input.status, 0);
  EXPECT_EQ(no_input.out, open.out);
  EXPECT_EQ(no_input.err, open.err);
}

TEST(GuidedumpDescriptors, ClosedStandardErrorLeavesTheFilesAndTheListingAlone) {
  temp_dir dir;
  const std::string file = dir.file("a.snap");
  const std::string bytes = snapshot_without_channels();
  write_file(file, bytes);
  const run_result open = run_program(k_program, {file, file});
  ASSERT_NE(open.err, "");  // the soft check has something to say
  const run_result r = run_program(k_program, {file, file}, closed(false, false, true));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, open.out);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(read_file(file) == bytes);

  const run_result both = run_program(k_program, {file}, closed(true, false, true));
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.out, open.out.substr(0, open.out.size() / 2));
  EXPECT_TRUE(read_file(file) == bytes);
}

}  // namespace
