// Black-box tests of the messages of a command line with a long option: a
// usage error ends with the Try line, a file that cannot be opened is named
// with the reason, a bad --fps is reported before any list is read; and a
// command line of letters alone keeps its messages byte for byte.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commercial/testing/index_testing.h"
#include "tests/commercial/commercial_testing.h"
#include "tests/support/run_program.h"

using namespace commercial;

namespace {

const std::string k_program = COMMERCIAL_PATH;

const std::string k_bad_rate = "Frame rate must be a number above 0, as 25, 29.97 or 30000/1001";

// Record 0, then 10,001 records 40 ms apart, no flags set.
std::string index_of_10001() {
  std::string bytes = make_record(0, 0);
  for (std::uint64_t i = 0; i <= 10000; ++i) bytes += make_record(0, i * 40000000);
  return bytes;
}

// Every entry under a folder: a file's bytes and modification time, or a
// mark for a folder, so that any change a run made shows.
std::map<std::string, std::string> folder_state(const std::string& folder) {
  std::map<std::string, std::string> state;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    struct stat st;
    lstat(path.c_str(), &st);
    const std::string when =
        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    state[path] = entry.is_directory() ? "<folder>" : when + " " + read_file(path);
  }
  return state;
}

struct message_case {
  std::vector<std::string> args;
  std::string err;
  std::string stdin_data{};
  std::vector<std::string> environment{};
};

// A folder with the index a.idx, VDR marks, an EDL of #FRAME times, an
// EDL of seconds and an empty folder d; each case runs there, fails with
// status 1 and err, prints nothing on standard output and changes nothing.
class LongOptionMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_.file("a.idx"), index_of_10001());
    write_file(dir_.file("marks"), "0:00:10.00 start\n0:00:20.00 end\n");
    write_file(dir_.file("frames.edl"), "#250 #500 3\n");
    write_file(dir_.file("l.edl"), "10 20 3\n");
    std::filesystem::create_directory(dir_.file("d"));
  }

  void expect_refused(const std::vector<message_case>& cases) const {
    for (const message_case& c : cases) {
      std::string line;
      for (const std::string& a : c.args) line += a + " ";
      SCOPED_TRACE(line);
      run_options options;
      options.directory = dir_.path();
      options.stdin_data = c.stdin_data;
      options.use_stdin_data = true;
      options.environment = c.environment;
      options.time_limit = 10;
      const auto before = folder_state(dir_.path());
      const run_result r = run_program(k_program, c.args, options);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, c.err);
      EXPECT_TRUE(folder_state(dir_.path()) == before);
    }
  }

  temp_dir dir_;
};

TEST_F(LongOptionMessages, BadFpsAnywhereIsReportedBeforeAnyListIsRead) {
  std::vector<message_case> cases;
  for (const char* list : {"marks", "frames.edl"}) {
    for (const char* rate : {"0/0", "-25", "1e9"}) {
      cases.push_back({{"--edl", list, "--fps", rate, "a.idx"}, long_usage_error(k_bad_rate)});
      cases.push_back(
          {{"--fps=" + std::string(rate), "--edl", list, "a.idx"}, long_usage_error(k_bad_rate)});
    }
  }
  const std::vector<message_case> more = {
      {{"--edl", "-", "--fps", "0", "a.idx"}, long_usage_error(k_bad_rate), "0:00:10.00 start\n"},
      {{"--edl", "nosuch.edl", "--fps", "0", "a.idx"}, long_usage_error(k_bad_rate)},
      {{"--fps", "25", "--edl", "marks", "--fps", "0", "a.idx"},
       long_usage_error("Can only specify one frame rate")},
      // The list is not read for an error met earlier than the bad --fps
      // either: that error is reported, as it would be without the list.
      {{"--edl", "marks", "-s", "x", "--fps", "0", "a.idx"},
       long_usage_error("Start time must be numeric")},
      // Without --fps, the list says what it lacks.
      {{"--edl", "marks", "a.idx"},
       fatal_error("marks:1: mark 0:00:10.00 counts frames and needs --fps")},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  expect_refused(cases);
}

TEST_F(LongOptionMessages, FileThatCannotBeOpenedIsNamedWithTheReason) {
  const std::string missing = ": No such file or directory";
  expect_refused({
      {{"--list", "nosuch.idx"}, fatal_error("Couldn't open nosuch.idx" + missing)},
      {{"--input=nosuch.idx", "-s", "1", "-e", "2"},
       fatal_error("Couldn't open nosuch.idx" + missing)},
      {{"-i", "nosuch.idx", "--list"}, fatal_error("Couldn't open nosuch.idx" + missing)},
      {{"--input=", "-r"}, fatal_error("Couldn't open " + missing)},
      {{"--remove", "nosuch.idx"}, fatal_error("Couldn't open nosuch.idx" + missing)},
      // In place, the file is read, then opened for update.
      {{"--remove", "d"}, fatal_error("Couldn't open d: Is a directory")},
      {{"--edl", "l.edl", "d"}, fatal_error("Couldn't open d: Is a directory")},
      // -o created where it stands, and -o checked for a later creation.
      {{"--remove", "-o", "d"}, fatal_error("Couldn't open d: Is a directory")},
      {{"--remove", "-o", "no/such/x"}, fatal_error("Couldn't open no/such/x" + missing)},
      {{"--remove", "-o", "a.idx/x"}, fatal_error("Couldn't open a.idx/x: Not a directory")},
      {{"--dry-run", "-r", "-o", "no/such/x"}, fatal_error("Couldn't open no/such/x" + missing)},
      {{"--dry-run", "-r", "-o", "new/"}, fatal_error("Couldn't open new/: Is a directory")},
      {{"--edl", "l.edl", "-o", "d"}, fatal_error("Couldn't open d: Is a directory")},
      {{"--edl", "l.edl", "-o", ""}, fatal_error("Couldn't open " + missing)},
      {{"--edl", "nosuch.edl", "a.idx"},
       fatal_error("Couldn't open break list nosuch.edl" + missing)},
  });
}

TEST_F(LongOptionMessages, UsageErrorEndsWithTheTryLine) {
  const std::string list_only =
      "--list changes nothing: it takes no -s, -e, -r, -o, --edl, --replace or --dry-run";
  expect_refused({
      {{"--list", "-s", "1", "-e", "2", "a.idx"}, long_usage_error(list_only)},
      {{"--start=1", "a.idx"}, long_usage_error("If you specify start or end, specify both")},
      {{"--mask=1", "a.idx"},
       long_usage_error("It doesn't make much sense to set the whole stream to commercial")},
      {{"--input=a.idx", "a.idx", "l.edl"},
       long_usage_error("If input and output are separate files, must use -i and -o")},
      {{"--input", "a.idx", "a.idx"},
       long_usage_error("If you use -i or -o, use both or std{in,out}")},
      {{"-s", "1", "--start", "2"}, long_usage_error("Can only specify one start time")},
      {{"--edl", "-"},
       long_usage_error(
           "--edl - reads the list from standard input: name the index with -i or as the file")},
      // getopt's own diagnostic, then the Try line.
      {{"--word"}, k_program + ": unrecognized option '--word'\n" + k_try_help},
      {{"--fps"}, k_program + ": option '--fps' requires an argument\n" + k_try_help},
      {{"--list=vdr", "-z"}, k_program + ": invalid option -- 'z'\n" + k_try_help},
      // A long option after the one that stopped the reading counts too.
      {{"-z", "--list"}, k_program + ": invalid option -- 'z'\n" + k_try_help},
      {{"-s", "x", "--list"}, long_usage_error("Start time must be numeric")},
  });
}

// An option's value and an operand are no options: such a command line,
// of letters alone, keeps its messages as they always were.
TEST_F(LongOptionMessages, CommandLineOfLettersAloneKeepsItsMessages) {
  expect_refused({
      {{"-z"}, k_program + ": invalid option -- 'z'\n" + usage_error("")},
      {{"-s", "1"}, usage_error("If you specify start or end, specify both")},
      {{"nosuch.idx", "-r"}, fatal_error("Couldn't open file to read")},
      {{"-r", "d"}, fatal_error("Couldn't open file to write")},
      {{"-i", "nosuch.idx", "-r"}, fatal_error("Couldn't open input file")},
      {{"-r", "-o", "d"}, fatal_error("Couldn't open output file")},
      {{"-i", "--list", "-r"}, fatal_error("Couldn't open input file")},
      {{"-i--list", "-r"}, fatal_error("Couldn't open input file")},
      {{"-r", "--", "--list"}, fatal_error("Couldn't open file to read")},
      {{"-s", "1", "--"}, usage_error("If you specify start or end, specify both")},
      {{"nosuch.idx", "--list"},
       usage_error("If input and output are separate files, must use -i and -o"),
       "",
       {"POSIXLY_CORRECT=1"}},
  });
}

}  // namespace
