// Black-box tests of --records and --records=summary: every record as a
// line and the summary of the columns, from a file, -i or standard input;
// the options they refuse; a partial last record; and the median of many
// steps, which a pipe cannot give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "commercial/testing/index_testing.h"
#include "tests/commercial/commercial_testing.h"
#include "tests/support/run_program.h"

using namespace commercial;

namespace {

const std::string k_program = COMMERCIAL_PATH;

// Record 0, then three records 40 ms apart, the second marked, their
// other bytes 0x10, 0x20, 0x30.
std::string small_index() {
  return make_record(0x02, 77, 0xAB) + make_record(0x00, 5 * k_second, 0x10) +
         make_record(0x01, 5 * k_second + 40000000, 0x20) +
         make_record(0x80, 5 * k_second + 80000001, 0x30);
}

const std::string k_small_rows =
    "# header\tab02abababababababababababababab000000000000004dabababababababab\n"
    "1\t0\t00\t1010101010101010101010101010101010101010101010\n"
    "2\t0.04\t01\t2020202020202020202020202020202020202020202020\n"
    "3\t0.080000001\t80\t3030303030303030303030303030303030303030303030\n";

class Records : public ::testing::Test {
 protected:
  void SetUp() override { write_file(path_, small_index()); }
  run_result run(const std::vector<std::string>& args, const std::string& in = "") const {
    run_options options;
    options.stdin_data = in;
    options.use_stdin_data = true;
    options.directory = dir_.path();
    options.time_limit = 20;
    return run_program(k_program, args, options);
  }
  temp_dir dir_;
  const std::string path_ = dir_.file("a.idx");
};

TEST_F(Records, EveryRecordAsALineFromEachWayOfNamingTheIndex) {
  const std::vector<std::vector<std::string>> lines = {
      {"--records", "a.idx"},
      {"-i", "a.idx", "--records"},
      {"--records"},
      {"--rec", "a.idx"},
      // -f and --fps go with it as they go with --list, and change nothing.
      {"--records", "-f", "2", "--fps", "25", "a.idx"}};
  for (const auto& args : lines) {
    SCOPED_TRACE(args.size());
    const run_result r = run(args, args.size() == 1 ? small_index() : "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, k_small_rows);
  }
  EXPECT_EQ(read_file(path_), small_index());
}

TEST_F(Records, OptionsThatChangeOrWriteAreUsageErrors) {
  const std::string refused =
      "--records changes nothing: it takes no -s, -e, -r, -o, --edl, --replace, --list or "
      "--dry-run";
  write_file(dir_.file("l.edl"), "1 2 3\n");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--records", "-s", "1", "-e", "2", "a.idx"}, long_usage_error(refused)},
      {{"--records", "-s", "1", "a.idx"}, long_usage_error(refused)},
      {{"--records", "-e", "2", "a.idx"}, long_usage_error(refused)},
      {{"--records", "-r", "a.idx"}, long_usage_error(refused)},
      {{"--records", "-i", "a.idx", "-o", "b.idx"}, long_usage_error(refused)},
      {{"--records", "--edl", "l.edl", "a.idx"}, long_usage_error(refused)},
      {{"--records", "--edl", "l.edl", "--replace", "a.idx"}, long_usage_error(refused)},
      {{"--records", "--list", "a.idx"}, long_usage_error(refused)},
      {{"--list", "--records=summary", "a.idx"}, long_usage_error(refused)},
      {{"--records=summary", "--dry-run", "a.idx"}, long_usage_error(refused)},
      {{"--records=sum", "a.idx"},
       long_usage_error("Unknown records form sum (only --records=summary)")},
      {{"--records", "a.idx", "b.idx"},
       long_usage_error("If input and output are separate files, must use -i and -o")},
      {{"--records", "nosuch.idx"},
       fatal_error("Couldn't open nosuch.idx: No such file or directory")},
  };
  for (const auto& [args, err] : cases) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    SCOPED_TRACE(line);
    const run_result r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, err);
  }
  EXPECT_EQ(read_file(path_), small_index());
  EXPECT_FALSE(std::filesystem::exists(dir_.file("b.idx")));
}

// A partial last record is ignored with --list's warning, by both forms.
TEST_F(Records, APartialLastRecordIsIgnoredAsListIgnoresIt) {
  write_file(path_, small_index() + "xyz");
  const std::string warning = "*** WARNING: input ends with a partial record of 3 bytes; ignored\n";
  const run_result list = run({"--list", "a.idx"});
  EXPECT_EQ(list.err, warning);
  const run_result rows = run({"--records", "a.idx"});
  EXPECT_EQ(rows.status, 0);
  EXPECT_EQ(rows.out, k_small_rows);
  EXPECT_EQ(rows.err, warning);
  const run_result summary = run({"--records=summary", "a.idx"});
  EXPECT_EQ(summary.status, 0);
  EXPECT_EQ(summary.err, warning);
  EXPECT_EQ(summary.out.substr(summary.out.find("\n\n")),
            "\n\nrecords\tsteps\tminimum\tmaximum\tmedian\n3\t2\t0.04\t0.040000001\t0.04\n");
  // A file shorter than a record is no index: nothing, and the warning.
  write_file(path_, "xyz");
  const run_result cut = run({"--records", "a.idx"});
  EXPECT_EQ(cut.status, 0);
  EXPECT_EQ(cut.out, "");
  EXPECT_EQ(cut.err, warning);
}

TEST_F(Records, TheSummaryOfASmallIndex) {
  const run_result r = run({"--records=summary", "a.idx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Two bytes of three values that never fall, and the time stamp.
  EXPECT_EQ(r.out.substr(0, r.out.find("\n2\t1\t")),
            "offset\tsize\tdistinct\tminimum\tmaximum\tnever falls\n"
            "0\t1\t3\t10\t30\tyes\n"
            "1\t1\t3\t00\t80\tyes");
  EXPECT_NE(r.out.find("\n16\t8\t3\t000000012a05f200\t000000012ecaa601\tyes\n"), std::string::npos);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 60 + 1 + 2);
}

// Steps of many values: from a file the median takes further passes; from
// a pipe it is unknown, with a note.
TEST_F(Records, TheMedianOfManyStepsNeedsAFile) {
  std::string index = make_record(0, 0);
  std::uint64_t time = 0;
  for (std::uint64_t n = 0; n < 70000; ++n) {
    index += make_record(0, time);
    time += (n * 7919) % 70001 * 1000;  // 70,000 values of whole microseconds
  }
  write_file(path_, index);
  const run_result file = run({"--records=summary", "a.idx"});
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(file.err, "");
  EXPECT_EQ(file.out.substr(file.out.find("\n\n")),
            "\n\nrecords\tsteps\tminimum\tmaximum\tmedian\n70000\t69999\t0\t0.07\t0.034999\n");
  run_options options;
  options.directory = dir_.path();
  options.time_limit = 20;
  // By name from PATH, so that a build for another machine runs it under
  // its emulator.
  options.environment.push_back("PATH=" + put_program_on_path(k_program, dir_.file("bin")) +
                                ":/usr/bin:/bin");
  const run_result pipe =
      run_program("/bin/sh", {"-c", "cat a.idx | commercial --records=summary"}, options);
  EXPECT_EQ(pipe.status, 0);
  EXPECT_EQ(pipe.err,
            "*** NOTE: (standard input): the steps take more than 65536 values; their median "
            "needs an index that can be read again (a file, not a pipe)\n");
  EXPECT_EQ(pipe.out.substr(pipe.out.rfind('\t')), "\tunknown\n");
}

}  // namespace
