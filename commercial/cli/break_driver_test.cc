/*
 * Runs the whole driver in process with one temporary index file open as both its input and its
 * output. A listing must then be refused with status 1 and the file left byte for byte as it was,
 * while a marking run still edits it in place. Each test starts from a fresh file with the same
 * three records.
 */
#include "commercial/cli/break_driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "commercial/cli/driver.h"
#include "commercial/testing/index_testing.h"
#include "commercial/testing/message_sink_testing.h"

namespace commercial {

namespace {

// The driver in process, with standard output on the index file itself, as
// "commercial --list < rec.idx 1<> rec.idx" gives it.
class BreakDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "break-driver-test-XXXXXX").string();
    // mkstemp fills in the X's within pattern itself, so the path is copied only afterwards.
    const int fd = mkstemp(pattern.data());
    ASSERT_GE(fd, 0);
    path_ = pattern;
    ASSERT_EQ(write(fd, input_.data(), input_.size()), static_cast<ssize_t>(input_.size()));
    close(fd);
  }
  void TearDown() override { unlink(path_.c_str()); }

  int run(std::vector<std::string> args) {
    // This comes before the loop: argv points into the strings of args, and a later insertion
    // could move them.
    args.insert(args.begin(), "commercial");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int in = open(path_.c_str(), O_RDONLY);
    // A second open gives output its own offset, and without O_TRUNC the index is still there to
    // read.
    const int out = open(path_.c_str(), O_RDWR);
    driver_streams streams;
    streams.input = in;
    streams.output = out;
    streams.messages = &messages_;
    const int status = run_commercial(static_cast<int>(args.size()), argv.data(), streams);
    close(in);
    // The driver may have closed out already; F_GETFD then gives -1 and the second close is
    // skipped.
    if (fcntl(out, F_GETFD) != -1) close(out);
    return status;
  }

  std::string messages() const { return messages_.text(); }

  std::string file() {
    const int fd = open(path_.c_str(), O_RDONLY);
    std::string bytes = contents(fd);
    close(fd);
    return bytes;
  }

  std::string path_;
  collecting_sink messages_;
  const std::string input_ = make_record(0, 0) + make_record(1, 0) + make_record(0, 2 * k_second);
};

TEST_F(BreakDriver, ListOntoTheIndexIsRefusedAndTheFileKept) {
  EXPECT_EQ(run({"--list"}), 1);
  EXPECT_EQ(messages(),
            "*** ERROR: Standard output is the index file; the listing would overwrite it\n");
  EXPECT_EQ(file(), input_);
}

TEST_F(BreakDriver, DryRunOntoTheIndexIsRefusedAndTheFileKept) {
  EXPECT_EQ(run({"--dry-run", "-s", "0", "-e", "5"}), 1);
  EXPECT_EQ(messages(),
            "*** ERROR: Standard output is the index file; the listing would overwrite it\n");
  EXPECT_EQ(file(), input_);
}

TEST_F(BreakDriver, RealRunOntoTheIndexStillEditsInPlace) {
  EXPECT_EQ(run({"-s", "0", "-e", "5"}), 0);
  EXPECT_EQ(messages(), "");
  // Only the third record changes: at 2 seconds it lies within 0 to 5, so its flag goes from 0 to
  // 1.
  EXPECT_EQ(file(), make_record(0, 0) + make_record(1, 0) + make_record(1, 2 * k_second));
}

}  // namespace

}  // namespace commercial
