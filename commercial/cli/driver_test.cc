/*
 * Checks the driver's exit status, its messages and the bytes it leaves behind, without starting a
 * process. The fixture writes a small index into a scratch directory, and each of its tests
 * chooses the descriptors handed to run(), which calls run_commercial with a sink that collects
 * the messages. Whether input and output are the same file decides between editing in place and
 * copying. The tests after the fixture's call the usage and error printers directly and compare
 * both the text and the kind of each line.
 */
#include "commercial/cli/driver.h"

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "commercial/cli/command_line.h"
#include "commercial/testing/index_testing.h"
#include "commercial/testing/message_sink_testing.h"
#include "tests/support/run_program.h"

namespace commercial {

namespace {

// The driver in process: its standard streams are descriptors of the test.
class Driver : public ::testing::Test {
 protected:
  // Creates the file empty, because the later opens of path_ pass no O_CREAT.
  void SetUp() override { write_file(path_, ""); }

  // Builds an argv as main would get it: the program name first and a null pointer last, which
  // argc does not count. The pointers lead into args, so args must not change once they are taken.
  int run(std::vector<std::string> args, int input, int output) {
    args.insert(args.begin(), "commercial");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    driver_streams streams;
    streams.input = input;
    streams.output = output;
    streams.messages = &messages_;
    return run_commercial(static_cast<int>(args.size()), argv.data(), streams);
  }

  std::string messages() const { return messages_.text(); }

  // A failed ASSERT here returns from this helper only; the calling test goes on.
  void write_sample() {
    const int fd = open(path_.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_EQ(write(fd, input_.data(), input_.size()), static_cast<ssize_t>(input_.size()));
    close(fd);
  }

  // Declared before path_, whose initialiser uses it.
  temp_dir scratch_;
  const std::string path_ = scratch_.file("index.idx");
  collecting_sink messages_;
  const std::string input_ =
      make_record(0, 0) + make_record(0, 0) + make_record(0, 2000000000) + "tail";
  // The sample after -s 0 -e 1: only the second record differs, its first argument going from 0 to
  // 1, and the four tail bytes stay.
  const std::string expected_ =
      make_record(0, 0) + make_record(1, 0) + make_record(0, 2000000000) + "tail";
};

TEST_F(Driver, StandardOutputOnTheInputFileEditsItInPlace) {
  write_sample();
  const int in = open(path_.c_str(), O_RDONLY);
  const int out = open(path_.c_str(), O_RDWR);  // as "1<>file" gives it
  EXPECT_EQ(run({"-s", "0", "-e", "1"}, in, out), 0);
  close(in);
  // A fresh descriptor starts at offset 0, whereas the run has moved the one it read from.
  const int check = open(path_.c_str(), O_RDONLY);
  EXPECT_EQ(contents(check), expected_);
  close(check);
  EXPECT_EQ(messages(),
            "*** WARNING: input ends with a partial record of 4 bytes; left unchanged\n");
}

TEST_F(Driver, AppendingToTheInputFileIsRefused) {
  write_sample();
  const int in = open(path_.c_str(), O_RDONLY);
  const int out = open(path_.c_str(), O_WRONLY | O_APPEND);  // as ">>file" gives it
  EXPECT_EQ(run({"-s", "0", "-e", "1"}, in, out), 1);
  close(in);
  close(out);
  EXPECT_EQ(messages(), "*** ERROR: Output is the input file, opened for appending\n");
  const int check = open(path_.c_str(), O_RDONLY);
  EXPECT_EQ(contents(check), input_);
  close(check);
}

TEST_F(Driver, OutputIsClosedWhenThePassEnds) {
  write_sample();
  const int in = open(path_.c_str(), O_RDONLY);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Nobody reads until run() returns, so the pipe must hold the whole output or the write would
  // block for ever.
  fcntl(ends[0], F_SETPIPE_SZ, 1 << 16);
  EXPECT_EQ(run({"-r"}, in, ends[1]), 0);
  close(in);
  EXPECT_EQ(fcntl(ends[1], F_GETFD), -1);  // closed, so the reader sees the end
  std::string got;
  char buffer[256];
  // Ends only when read gives 0, which needs every write end of the pipe closed.
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  EXPECT_EQ(got, input_);
}

TEST_F(Driver, MessagesGoToTheMessageStream) {
  // Help needs neither stream, so invalid descriptors do no harm.
  EXPECT_EQ(run({"-h"}, -1, -1), 0);
  EXPECT_EQ(messages(), k_usage_text);
}

TEST_F(Driver, FragmentWarningCountsItsBytes) {
  const struct {
    std::size_t length;
    const char* count;
  } cases[] = {{1, "1 byte"}, {2, "2 bytes"}, {31, "31 bytes"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string bytes = make_record(0, 0) + std::string(c.length, 'f');
    const int fd = open(path_.c_str(), O_RDWR | O_TRUNC);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The write left the offset at the end, where the run would find no records.
    lseek(fd, 0, SEEK_SET);
    const int out = open("/dev/null", O_WRONLY);
    // The sink accumulates, so each run starts with a new one.
    messages_ = collecting_sink();
    EXPECT_EQ(run({"-r"}, fd, out), 0);
    EXPECT_EQ(messages(), std::string("*** WARNING: input ends with a partial record of ") +
                              c.count + "; copied unchanged\n");
    lseek(fd, 0, SEEK_SET);
    // Same file as fd, so this run edits in place and the warning ends in "left unchanged" rather
    // than "copied unchanged".
    const int same = open(path_.c_str(), O_RDWR);
    messages_ = collecting_sink();
    EXPECT_EQ(run({"-r"}, fd, same), 0);
    EXPECT_EQ(messages(), std::string("*** WARNING: input ends with a partial record of ") +
                              c.count + "; left unchanged\n");
    close(fd);
  }
}

// The kind of each line the sink was given, a letter each (n, w, e), or '!'
// for a line that holds a line feed.
std::string kinds_of(const collecting_sink& sink) {
  std::string kinds;
  for (const collecting_sink::kept_line& l : sink.lines()) {
    if (l.text.find('\n') != std::string::npos) {
      kinds += '!';
    } else {
      kinds += l.kind == orvane::message_kind::note      ? 'n'
               : l.kind == orvane::message_kind::warning ? 'w'
                                                         : 'e';
    }
  }
  return kinds;
}

// One line feed per line, so this is also the number of lines the sink gets for the usage text.
const auto usage_lines =
    static_cast<std::size_t>(std::count(std::begin(k_usage_text), std::end(k_usage_text), '\n'));

TEST(PrintUsage, MessageOrNone) {
  collecting_sink out;
  // A null pointer, not an empty string, means no message: "" still gives the error line and
  // status 1.
  EXPECT_EQ(print_usage(out, ""), 1);
  EXPECT_EQ(print_usage(out, nullptr), 0);
  EXPECT_EQ(print_error(out, "Couldn't open file to read"), 1);
  EXPECT_EQ(out.text(), std::string("*** ERROR: \n\n") + k_usage_text + k_usage_text +
                            "*** ERROR: Couldn't open file to read\n");
  // Each line goes to the sink without its line feed; the usage text alone
  // is a note, the usage errors' lines are errors.
  EXPECT_EQ(kinds_of(out), std::string(2 + usage_lines, 'e') + std::string(usage_lines, 'n') + "e");
}

TEST(PrintUsageError, TryLineInPlaceOfTheUsageTextWithALongOption) {
  command_line letters;
  command_line long_options;
  long_options.long_options = true;
  collecting_sink out;
  EXPECT_EQ(print_usage_error(out, letters, "Only use -r once"), 1);
  EXPECT_EQ(print_usage_error(out, long_options, "Only use -r once"), 1);
  EXPECT_EQ(print_usage_error(out, long_options, ""), 1);
  EXPECT_EQ(out.text(), std::string("*** ERROR: Only use -r once\n\n") + k_usage_text +
                            "*** ERROR: Only use -r once\n"
                            "Try 'commercial --help' for more information.\n"
                            "Try 'commercial --help' for more information.\n");
  // The first call gives the error line, an empty line and the usage text; the other two add 3
  // lines, an error with its Try line and then a Try line alone.
  EXPECT_EQ(kinds_of(out), std::string(2 + usage_lines + 3, 'e'));
}

}  // namespace

}  // namespace commercial
