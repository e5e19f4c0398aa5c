// Black-box tests of commercial: the three ways of working, every message
// and exit status, and the bytes that come out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "commercial/testing/foreign_file_testing.h"
#include "commercial/testing/index_testing.h"
#include "tests/commercial/commercial_testing.h"
#include "tests/support/run_program.h"

using namespace commercial;

namespace {

// The path is fixed when the tests are built. It is also the program's argv[0], so the option
// parser's diagnostics are expected to start with this same string.
const std::string k_program = COMMERCIAL_PATH;

// Index bytes and what marking them should give.
struct sample {
  // Whole index images, record 0 included. The two strings have the same length, because marking
  // changes flag bytes and never adds or drops a record.
  std::string input;
  std::string expected;
};

// Ten records a second apart from record 1 on, each with bytes of its own;
// marking [3, 5] sets bit 0x01 in records 4, 5 and 6.
sample ten_records() {
  // Times count from record 1, so record i lies i - 1 seconds in: records 4, 5 and 6 are at 3, 4
  // and 5 s, which are the inclusive ends and the middle of [3, 5]. The input has 0x80 in each
  // flag byte after record 0, so an expected 0x81 also shows that the other bits of that byte
  // survive.
  sample s;
  const std::uint64_t t0 = 0x0123456789ABull;
  // Record 0 is a header whose own time, 999, takes no part in the window. It goes into both
  // strings unchanged.
  s.input = make_record(0x00, 999, 0x11);
  s.expected = s.input;
  for (std::uint64_t i = 1; i <= 10; ++i) {
    // Fills run from 0x21 to 0x2A, so a record that was swapped, repeated or dropped would show up
    // in the comparison.
    const auto fill = static_cast<std::uint8_t>(0x20 + i);
    const std::uint64_t time = t0 + (i - 1) * k_second;
    s.input += make_record(0x80, time, fill);
    s.expected += make_record(i >= 4 && i <= 6 ? 0x81 : 0x80, time, fill);
  }
  return s;
}

// The flag is set whatever the bytes are, so an empty string still asks for standard input that is
// supplied and ends at once.
run_options with_stdin(const std::string& bytes) {
  run_options options;
  options.stdin_data = bytes;
  options.use_stdin_data = true;
  return options;
}

// A file's path and its bytes: written before a run, or expected after it.
struct file_bytes {
  std::string path;
  std::string bytes;
};

// One run of the program and everything it must leave behind: the status,
// both outputs whole, and the bytes of each file named in after.
struct run_case {
  // Every member has a default, so a case lists only what matters to it. Leaving out status
  // demands 0, leaving out err or out demands that the stream be empty, and leaving out after
  // means no file is compared. Designated initializers must keep the order of declaration here.
  std::string name{};
  std::vector<std::string> args{};
  run_options options{};
  std::vector<file_bytes> before{};  // written just before the run
  int status = 0;
  std::string err{};
  std::string out{};
  std::vector<file_bytes> after{};
};

// Runs the cases in order, each on the files the earlier ones left.
void expect_runs(std::span<const run_case> cases) {
  // The checks are EXPECTs, so a failing case does not stop the ones after it. A case without a
  // before list may depend on what an earlier one left, so the order within an array matters and
  // one failure can bring on others.
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files are written here and not while the array is built, so two cases can reuse a path with
    // different starting bytes.
    for (const file_bytes& f : c.before) write_file(f.path, f.bytes);
    const run_result r = run_program(k_program, c.args, c.options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.out);
    for (const file_bytes& f : c.after) {
      SCOPED_TRACE(f.path);
      EXPECT_EQ(read_file(f.path), f.bytes);
    }
  }
}

TEST(Commercial, FilterMarksTheWindowFromStandardInputToStandardOutput) {
  const sample s = ten_records();
  const run_case cases[] = {
      {.name = "filter",
       .args = {"-s", "3", "-e", "5"},
       .options = with_stdin(s.input),
       .out = s.expected},
  };
  expect_runs(cases);
}

// The second case also writes the numbers joined to their options, -s3 and -e5, which must parse
// as the separate form does.
TEST(Commercial, InputFileToStandardOutputAndStandardInputToOutputFile) {
  const sample s = ten_records();
  temp_dir dir;
  const std::string in = dir.file("in.idx");
  const std::string out = dir.file("out.idx");
  const run_case cases[] = {
      {.name = "-i to standard output",
       .args = {"-i", in, "-s", "3", "-e", "5"},
       .before = {{in, s.input}},
       .out = s.expected},
      {.name = "standard input to -o",
       .args = {"-o", out, "-s3", "-e5"},
       .options = with_stdin(s.input),
       .after = {{out, s.expected}}},
  };
  expect_runs(cases);
}

// The old output is 5000 bytes and the new one 11 records of 32, or 352 bytes. If the file were
// not cut to length, 4648 old bytes would remain after the records. The input is compared as well,
// to show that it was only read.
TEST(Commercial, FileToFileReplacesALongerOutputWhole) {
  const sample s = ten_records();
  temp_dir dir;
  const std::string in = dir.file("in.idx");
  const std::string out = dir.file("out.idx");
  const run_case cases[] = {
      {.name = "-i and -o",
       .args = {"-i", in, "-o", out, "-s", "3", "-e", "5"},
       .before = {{in, s.input}, {out, std::string(5000, 'z')}},
       .after = {{out, s.expected}, {in, s.input}}},
  };
  expect_runs(cases);
}

TEST(Commercial, OperandIsEditedInPlace) {
  const sample s = ten_records();
  temp_dir dir;
  const std::string rec = dir.file("rec.idx");
  const run_case cases[] = {
      {.name = "operand",
       .args = {rec, "-s", "3", "-e", "5"},
       .before = {{rec, s.input}},
       .after = {{rec, s.expected}}},
  };
  expect_runs(cases);
}

// The program runs inside the scratch directory, so the bare "-" resolves to the file made there.
// It stands between the options, which also shows that an operand need not come last.
TEST(Commercial, LoneDashIsAFileName) {
  const sample s = ten_records();
  temp_dir dir;
  run_options in_dir;
  in_dir.directory = dir.path();
  const run_case cases[] = {
      {.name = "-",
       .args = {"-s", "3", "-", "-e", "5"},
       .options = in_dir,
       .before = {{dir.file("-"), s.input}},
       .after = {{dir.file("-"), s.expected}}},
  };
  expect_runs(cases);
}

// Emptying the output before reading would destroy the input when the two are one file. The cases
// reach that state by the same path twice, by standard input redirected from the output file, and
// by a hard link.
TEST(Commercial, SameFileForInputAndOutputIsEditedInPlace) {
  const sample s = ten_records();
  temp_dir dir;
  const std::string rec = dir.file("rec.idx");
  const std::string other = dir.file("other.idx");
  const std::string third = dir.file("third.idx");
  run_options from_stdin;
  from_stdin.stdin_path = other;
  write_file(third, s.input);
  // A hard link gives one file two different paths, so comparing path strings would not reveal
  // that input and output are the same.
  ASSERT_EQ(link(third.c_str(), dir.file("alias.idx").c_str()), 0);
  // Records 1 to 3 lie at 0, 1 and 2 s, the window of the -r case. Their flags were 0x80 already,
  // so cleared equals the input: that case proves that the contents survive, not that a bit
  // changes.
  std::string cleared = s.input;
  for (int i = 1; i <= 3; ++i)
    cleared[static_cast<std::size_t>(32 * i + 1)] = '\x80';  // bit 0x01 was clear already
  const run_case cases[] = {
      {.name = "-i and -o",
       .args = {"-i", rec, "-o", rec, "-s", "3", "-e", "5"},
       .before = {{rec, s.input}},
       .after = {{rec, s.expected}}},
      {.name = "standard input and -o",
       .args = {"-o", other, "-s", "3", "-e", "5"},
       .options = from_stdin,
       .before = {{other, s.input}},
       .after = {{other, s.expected}}},
      {.name = "a second name of the same file",
       .args = {"-i", third, "-o", dir.file("alias.idx"), "-r", "-s", "0", "-e", "2"},
       .after = {{third, cleared}}},
  };
  expect_runs(cases);
}

// The arguments as one line, to name a case.
std::string args_line(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) line += arg + " ";
  return line;
}

// The message is the bare text. expect_refused passes it through error_for to get the full
// expected standard error.
struct usage_case {
  std::vector<std::string> args;
  const char* message;
};

// Each case, run with two records on standard input, ends with status 1,
// nothing on standard output and the text that error_for makes of its
// message on standard error.
void expect_refused(std::span<const usage_case> cases,
                    std::string (*error_for)(const std::string&)) {
  for (const usage_case& c : cases) {
    SCOPED_TRACE(args_line(c.args));
    // Standard input holds two valid records, so a command line that was wrongly accepted would
    // have something to work on and would show it in the status or the output.
    const run_result r =
        run_program(k_program, c.args, with_stdin(make_record(0, 0) + make_record(0, 0)));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // One loop serves both kinds of refusal: usage_error gives the message with the usage text,
    // fatal_error the message alone.
    EXPECT_EQ(r.err, error_for(c.message));
  }
}

TEST(Commercial, UsageErrorsPrintTheMessageAndTheUsageText) {
  temp_dir dir;
  // A missing -i file is reported ahead of a bad option that follows it, as the fatal-error test
  // shows, so the file given to -i has to exist for the usage messages to be reached.
  write_file(dir.file("a"), "");
  write_file(dir.file("b"), "");
  const std::string a = dir.file("a");
  // With no window, -f 1 and -f 0x1 are refused just as no arguments are, while MasksAndRemoveMode
  // shows other masks and -r accepted on the whole stream. "10s", "0x" and "1.5" each begin with a
  // digit, so a number must be valid to its last character. The operands nothing1 and nothing2 do
  // not exist, yet the complaint is about there being two: operands are counted before any is
  // opened.
  const usage_case cases[] = {
      {{}, "It doesn't make much sense to set the whole stream to commercial"},
      {{"-f", "1"}, "It doesn't make much sense to set the whole stream to commercial"},
      {{"-f", "0x1"}, "It doesn't make much sense to set the whole stream to commercial"},
      {{"-i", a, "-i", a}, "Can only specify input once"},
      {{"-o", dir.file("o1"), "-o", dir.file("o2")}, "Can only specify output once"},
      {{"-s", "1", "-s", "2"}, "Can only specify one start time"},
      {{"-s", "10s"}, "Start time must be numeric"},
      {{"-s", "0x"}, "Start time must be numeric"},
      {{"-e", "1", "-e", "2"}, "Can only specify one end time"},
      {{"-e", "1.5"}, "End time must be numeric"},
      {{"-r", "-r"}, "Only use -r once"},
      {{"-s", "1", "-e", "2", a, dir.file("b")},
       "If input and output are separate files, must use -i and -o"},
      {{dir.file("nothing1"), dir.file("nothing2")},
       "If input and output are separate files, must use -i and -o"},
      {{"-i", a, dir.file("b"), "-s", "1", "-e", "2"},
       "If you use -i or -o, use both or std{in,out}"},
      {{"-o", dir.file("o3"), dir.file("b"), "-s", "1", "-e", "2"},
       "If you use -i or -o, use both or std{in,out}"},
      {{"-s", "10"}, "If you specify start or end, specify both"},
      {{"-e", "10", "-r"}, "If you specify start or end, specify both"},
  };
  expect_refused(cases, usage_error);
}

TEST(Commercial, FatalErrorsPrintTheMessageAlone) {
  temp_dir dir;
  write_file(dir.file("present"), "");
  // A directory can be opened for reading but not for writing, so each way of working fails at a
  // different step: -o on opening, an operand on its opening for update, and -i only at the first
  // read. The missing file followed by -s bad pins the order, with the open failure reported
  // first. Writes to /dev/full fail with ENOSPC, which stands in for a full disk.
  const usage_case cases[] = {
      {{"-i", dir.file("missing"), "-s", "1", "-e", "2"}, "Couldn't open input file"},
      {{"-i", dir.file("missing"), "-s", "bad"}, "Couldn't open input file"},
      {{"-o", dir.file("no/such/dir"), "-s", "1", "-e", "2"}, "Couldn't open output file"},
      {{"-o", dir.path(), "-s", "1", "-e", "2"}, "Couldn't open output file"},
      {{dir.file("missing"), "-s", "1", "-e", "2"}, "Couldn't open file to read"},
      {{dir.path(), "-s", "1", "-e", "2"}, "Couldn't open file to write"},
      {{"-i", dir.path(), "-s", "1", "-e", "2"}, "Couldn't read input: Is a directory"},
      {{"-s", "1", "-e", "2", "-o", "/dev/full"}, "Couldn't write output: No space left on device"},
  };
  expect_refused(cases, fatal_error);
}

TEST(Commercial, OperandThatCannotBeWrittenIsRefused) {
  temp_dir dir;
  write_file(dir.file("ro.idx"), make_record(0, 0));
  ASSERT_EQ(chmod(dir.file("ro.idx").c_str(), 0444), 0);
  // A privileged user such as root can write the file despite mode 0444. The refusal could not
  // happen then, so the test is skipped instead of failing.
  if (access(dir.file("ro.idx").c_str(), W_OK) == 0)
    GTEST_SKIP() << "file permissions do not bind this user";
  const run_result r = run_program(k_program, {dir.file("ro.idx"), "-s", "1", "-e", "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, fatal_error("Couldn't open file to write"));
}

// The -o form of this failure is among the fatal errors above. Here the device is standard output
// itself, so nothing can be captured and only the status and message are checked.
TEST(Commercial, FullDiskOnStandardOutputIsAFailure) {
  const sample s = ten_records();
  run_options options = with_stdin(s.input);
  options.stdout_path = "/dev/full";
  const run_result r = run_program(k_program, {"-s", "3", "-e", "5"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, fatal_error("Couldn't write output: No space left on device"));
}

// A file-size limit (ulimit -f) makes the write that passes it fail with
// EFBIG, reported as any failed write is. What was written up to the limit
// stays: file to file and into standard output the records before it, the
// input untouched; in place every record is its old self or its marked
// self, since a rewrite changes only flag bytes.
TEST(Commercial, FileSizeLimitIsAWriteFailure) {
  // The header and 10,001 records 40 ms apart, the first at 0 s: 320,064
  // bytes, every record in [0, 400] s.
  sample big;
  big.input = make_record(0x00, 999, 0x11);
  big.expected = big.input;
  // The fill is the low byte of i and repeats every 256 records, so neighbouring records differ
  // and a shifted copy would not match.
  for (std::uint64_t i = 0; i <= 10000; ++i) {
    big.input += make_record(0x00, i * (k_second / 25), static_cast<std::uint8_t>(i));
    big.expected += make_record(0x01, i * (k_second / 25), static_cast<std::uint8_t>(i));
  }
  temp_dir dir;
  const std::string in = dir.file("big.idx");
  const std::string out = dir.file("small.idx");
  const std::string err = fatal_error("Couldn't write output: File too large");
  // Takes the options by value and returns them with the limit added, so it can be laid over
  // options that already supply standard input.
  auto limited = [](unsigned long bytes, run_options options = {}) {
    options.file_size_limit = bytes;
    return options;
  };
  run_options to_out = limited(1000, with_stdin(big.input));
  // Standard output goes to a file because the size limit applies to regular files, not to a pipe.
  // The bytes are therefore checked through after, and out stays empty.
  to_out.stdout_path = out;
  const std::string older = std::string(5000, 'z');
  // 65536 bytes are exactly 2048 records; 1000 bytes are 31 records and 8 bytes of the next, so
  // the cut can fall inside a record. A limit of 65537 admits only the first byte of record 2048,
  // whose flag is its second byte, so that record keeps its old flag. In the last case the window
  // to 10 s holds 251 records, 0 to 250 times 40 ms; with record 0 that makes 252 records, 8064
  // bytes. The file is far longer than the limit, so the run succeeds only if unchanged parts are
  // not written again.
  const run_case cases[] = {
      {.name = "file to file, 64 KiB",
       .args = {"-i", in, "-o", out, "-s", "0", "-e", "400"},
       .options = limited(65536),
       .before = {{in, big.input}},
       .status = 1,
       .err = err,
       .after = {{out, big.expected.substr(0, 65536)}, {in, big.input}}},
      {.name = "file to an older file, 1000 bytes",
       .args = {"-i", in, "-o", out, "-s", "0", "-e", "400"},
       .options = limited(1000),
       .before = {{in, big.input}, {out, older}},
       .status = 1,
       .err = err,
       .after = {{out, big.expected.substr(0, 1000)}, {in, big.input}}},
      {.name = "standard input to standard output, 1000 bytes",
       .args = {"-s", "0", "-e", "400"},
       .options = to_out,
       .status = 1,
       .err = err,
       .after = {{out, big.expected.substr(0, 1000)}}},
      {.name = "in place, 64 KiB + 1",
       .args = {in, "-s", "0", "-e", "400"},
       .options = limited(65537),
       .before = {{in, big.input}},
       .status = 1,
       .err = err,
       .after = {{in, big.expected.substr(0, 65537) + big.input.substr(65537)}}},
      // Nothing to write past the limit: the run succeeds.
      {.name = "in place, changes below the limit",
       .args = {in, "-s", "0", "-e", "10"},
       .options = limited(65536),
       .before = {{in, big.input}},
       .after = {{in, big.expected.substr(0, 252 * 32) + big.input.substr(252 * 32)}}},
  };
  expect_runs(cases);
}

TEST(Commercial, HelpPrintsTheUsageTextAloneWithStatusZero) {
  // -h ends parsing where it stands, so the unknown -x and the second -s after it are never
  // reported, and it works inside a bundle such as -rh. Two operands before it do no harm, as they
  // are judged only after the options. The first element spells out its type so that the braced
  // list has an element type to deduce.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-h"},
                                               {"-h", "-x"},
                                               {"-rh"},
                                               {"-s", "1", "-h", "-s", "2"},
                                               {"a", "b", "-h"}}) {
    SCOPED_TRACE(args.front());
    const run_result r = run_program(k_program, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, k_usage);
  }
}

TEST(Commercial, ParserDiagnosticIsFollowedByTheEmptyUsageError) {
  struct diagnostic_case {
    std::vector<std::string> args;
    std::string diagnostic;
  };
  // The first fault ends parsing, so the -h after -x is never reached, the reverse of -h -x above.
  // A complete, valid window before -q does not help either. The parser prints its own line first,
  // and the program then adds its usage error with no message of its own.
  const diagnostic_case cases[] = {
      {{"-x", "-h"}, k_program + ": invalid option -- 'x'\n"},
      {{"-s", "1", "-e", "2", "-q"}, k_program + ": invalid option -- 'q'\n"},
      {{"-s"}, k_program + ": option requires an argument -- 's'\n"},
      {{"-r", "-f"}, k_program + ": option requires an argument -- 'f'\n"},
  };
  for (const diagnostic_case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const run_result r = run_program(k_program, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.diagnostic + usage_error(""));
  }
}

TEST(Commercial, PosixlyCorrectEndsOptionsAtTheFirstOperand) {
  const sample s = ten_records();
  temp_dir dir;
  const std::string rec = dir.file("rec.idx");
  run_options posix;
  // With this variable set, getopt stops at the first operand instead of looking for options
  // beyond it. In the first case all five arguments therefore count as operands, which draws the
  // message about separate files.
  posix.environment = {"POSIXLY_CORRECT=1"};
  // The second case has no before list: it edits the file that the refused first run must have
  // left unmarked.
  const run_case cases[] = {
      {.name = "operand first",
       .args = {rec, "-s", "3", "-e", "5"},
       .options = posix,
       .before = {{rec, s.input}},
       .status = 1,
       .err = usage_error("If input and output are separate files, must use -i and -o"),
       .after = {{rec, s.input}}},
      {.name = "options first",
       .args = {"-s", "3", "-e", "5", rec},
       .options = posix,
       .after = {{rec, s.expected}}},
  };
  expect_runs(cases);
}

TEST(Commercial, LaterUsageErrorLeavesAnExistingOutputFileIntact) {
  temp_dir dir;
  const std::string keep = dir.file("keep.idx");
  // Opening the output must not empty it, because a fault may still turn up later on the command
  // line. The second case relies on the bytes written for the first.
  const run_case cases[] = {
      {.name = "usage error",
       .args = {"-o", keep, "-s", "10"},
       .before = {{keep, "precious records"}},
       .status = 1,
       .err = usage_error("If you specify start or end, specify both"),
       .after = {{keep, "precious records"}}},
      {.name = "unknown option",
       .args = {"-o", keep, "-z"},
       .status = 1,
       .err = k_program + ": invalid option -- 'z'\n" + usage_error(""),
       .after = {{keep, "precious records"}}},
      // A file that did not exist is created when -o is met.
      {.name = "new file",
       .args = {"-o", dir.file("new.idx"), "-s", "bad"},
       .status = 1,
       .err = usage_error("Start time must be numeric")},
  };
  expect_runs(cases);
  // The size is checked through stat so that a file that was never created fails the test
  // separately from one that is not empty.
  struct stat st;
  ASSERT_EQ(stat(dir.file("new.idx").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
}

// A record exactly N seconds after record 1 against windows that end at N:
// the product of the nanoseconds and the double nearest to 1e-9 rounds
// above N for some N.
TEST(Commercial, WindowEndingAtNFollowsTheRoundingOfNSeconds) {
  // An uneven starting time shows that only the distance from record 1 counts.
  const std::uint64_t t0 = 77 * k_second + 12345;
  for (std::uint64_t n = 0; n < 128; ++n) {
    SCOPED_TRACE(n);
    // The double nearest to 1e-9 is too large by about 6.2e-17 of its value, and the product
    // rounds up once that excess passes half the gap between doubles. From 8 to 16 half the gap is
    // 8.9e-16: 14 gives an excess of 8.7e-16 and stays 14, while 15 gives 9.3e-16 and becomes
    // 15.000000000000002, past the end. The gap doubles at each power of two, so the same happens
    // from 29, 58 and 115 up to the next power.
    const bool inside =
        n <= 14 || (n >= 16 && n <= 28) || (n >= 32 && n <= 57) || (n >= 64 && n <= 114);
    const std::string head = make_record(0, 0) + make_record(0, t0);
    const run_result ends_at_n = run_program(k_program, {"-s", "0", "-e", std::to_string(n)},
                                             with_stdin(head + make_record(0, t0 + n * k_second)));
    EXPECT_EQ(ends_at_n.status, 0);
    EXPECT_EQ(ends_at_n.out, make_record(0, 0) + make_record(1, t0) +
                                 make_record(inside ? 1 : 0, t0 + n * k_second));
    // Rounding here only ever goes up, so a record at N is never below a start of N and must be
    // marked for every n, including those that miss a window ending there.
    const run_result starts_at_n =
        run_program(k_program, {"-s", std::to_string(n), "-e", "4294967295"},
                    with_stdin(head + make_record(0, t0 + n * k_second)));
    // Skips records 0 and 1. Record 1 lies at 0 s and is inside this window only when n is 0.
    EXPECT_EQ(starts_at_n.out.substr(64), make_record(1, t0 + n * k_second));
  }
  // At 3600 the excess is about 2.24e-13, just under half the gap of 2.27e-13, so the product is
  // exactly 3600 and even a window of a single instant contains the record.
  const run_result hour = run_program(
      k_program, {"-s", "3600", "-e", "3600"},
      with_stdin(make_record(0, 0) + make_record(0, t0) + make_record(0, t0 + 3600 * k_second)));
  EXPECT_EQ(hour.out.substr(64), make_record(1, t0 + 3600 * k_second));
}

TEST(Commercial, RecordZeroAndEarlierTimesAreNeverMarked) {
  // Against record 1 at 10 s the later records lie at -1, 0, 1 and -10 s. Record 0 stays unmarked
  // although its time is 40 s later than record 1. The records after the one at -1 s are still
  // marked, so times may run backwards and the pass must not stop at the first record outside the
  // window.
  const std::string input = make_record(0, 50 * k_second) + make_record(0, 10 * k_second) +
                            make_record(0, 9 * k_second) + make_record(0, 10 * k_second) +
                            make_record(0, 11 * k_second) + make_record(0, 0);
  const std::string expected = make_record(0, 50 * k_second) + make_record(1, 10 * k_second) +
                               make_record(0, 9 * k_second) + make_record(1, 10 * k_second) +
                               make_record(1, 11 * k_second) + make_record(0, 0);
  const run_result r = run_program(k_program, {"-s", "0", "-e", "4294967295"}, with_stdin(input));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
}

TEST(Commercial, MasksAndRemoveMode) {
  // Record 0 has every bit set, so a wrong removal would show in it. Records 1 and 2 lie at 0 and
  // 1 s with opposite halves of the flag byte set, so each mask finds some bits already set and
  // some clear.
  const std::string input =
      make_record(0xFF, 0) + make_record(0xF0, 0) + make_record(0x0F, k_second);
  struct mask_case {
    std::vector<std::string> args;
    std::string expected;
  };
  // Only the low byte of the mask counts: 0x101 and 257 both act as 0x01. Setting 2 turns 0xF0
  // into 0xF2 and leaves 0x0F, which has that bit. Removing the default 0x01 turns 0x0F into 0x0E,
  // and removing 0xF0 turns 0xF0 into 0x00. A mask of 0 is accepted and changes nothing, and a
  // start after the end is an empty window, not an error.
  const mask_case cases[] = {
      {{"-f", "0x101", "-s", "0", "-e", "9"},
       make_record(0xFF, 0) + make_record(0xF1, 0) + make_record(0x0F, k_second)},
      {{"-f", "2"}, make_record(0xFF, 0) + make_record(0xF2, 0) + make_record(0x0F, k_second)},
      {{"-f", "257"}, make_record(0xFF, 0) + make_record(0xF1, 0) + make_record(0x0F, k_second)},
      {{"-f", "0"}, input},
      {{"-r"}, make_record(0xFF, 0) + make_record(0xF0, 0) + make_record(0x0E, k_second)},
      {{"-r", "-f", "0xF0"},
       make_record(0xFF, 0) + make_record(0x00, 0) + make_record(0x0F, k_second)},
      {{"-r", "-f", "0"}, input},
      {{"-r", "-s", "1", "-e", "1"},
       make_record(0xFF, 0) + make_record(0xF0, 0) + make_record(0x0E, k_second)},
      {{"-s", "5", "-e", "2"}, input},
  };
  for (const mask_case& c : cases) {
    SCOPED_TRACE(args_line(c.args));
    const run_result r = run_program(k_program, c.args, with_stdin(input));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.expected);
  }
}

// Random bytes in every record: only the flag byte may change, and only in
// its mask bits, in the records whose time lies in the window.
TEST(Commercial, EveryOtherByteComesOutAsItWentIn) {
  // The seed is fixed, so every run tests the same bytes and a failure can be repeated.
  std::mt19937_64 random(1);
  std::string input;
  std::vector<std::uint64_t> times;
  for (int i = 0; i < 3000; ++i) {
    std::string record(32, '\0');
    for (char& c : record) c = static_cast<char>(random());
    // Records come about a third of a second apart with up to 999 ns added, so they span some 1000
    // s and those near 100 and 200 s fall just to either side of the limits.
    times.push_back(static_cast<std::uint64_t>(i) * k_second / 3 + random() % 1000);
    // The time fills bytes 16 to 23. Taking them from make_record keeps the byte order defined in
    // one place.
    record.replace(16, 8, make_record(0, times.back()).substr(16, 8));
    input += record;
  }
  std::string expected = input;
  // Starts at 1 because record 0 is never marked, whatever its random bytes say.
  for (std::size_t n = 1; n < times.size(); ++n) {
    // The difference is taken as signed and multiplied by 1e-9, not divided by 1e9. The two can
    // round differently, which would matter for a record on a limit.
    const double seconds =
        static_cast<double>(static_cast<std::int64_t>(times[n] - times[1])) * 1e-9;
    if (seconds >= 100 && seconds <= 200)
      expected[32 * n + 1] = static_cast<char>(expected[32 * n + 1] | 0x24);
  }
  // Guards against an empty test: if no record in the window needed a bit set, a program that
  // merely copied its input would pass.
  ASSERT_NE(expected, input);
  const run_result r =
      run_program(k_program, {"-f", "0x24", "-s", "100", "-e", "200"}, with_stdin(input));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // A plain truth check, so that a failure does not print two strings of 96,000 bytes.
  EXPECT_TRUE(r.out == expected);
}

TEST(Commercial, PartialRecordAtTheEndIsCopiedUnchangedWithAWarning) {
  const sample s = ten_records();
  const std::string tail = "\x01\x02\x03\x04\x05\x06\x07";
  temp_dir dir;
  const std::string rec = dir.file("rec.idx");
  // A fragment is no failure, so the status stays 0. The wording depends on the way of working,
  // "copied" for a filter and "left" in place, and a single byte takes the singular. The last case
  // has no whole record at all, not even record 0.
  const run_case cases[] = {
      {.name = "filter",
       .args = {"-s", "3", "-e", "5"},
       .options = with_stdin(s.input + tail),
       .err = "*** WARNING: input ends with a partial record of 7 bytes; copied unchanged\n",
       .out = s.expected + tail},
      {.name = "in place",
       .args = {rec, "-s", "3", "-e", "5"},
       .before = {{rec, s.input + tail}},
       .err = "*** WARNING: input ends with a partial record of 7 bytes; left unchanged\n",
       .after = {{rec, s.expected + tail}}},
      {.name = "nothing but a fragment",
       .args = {"-r"},
       .options = with_stdin("x"),
       .err = "*** WARNING: input ends with a partial record of 1 byte; copied unchanged\n",
       .out = "x"},
  };
  expect_runs(cases);
}

TEST(Commercial, EmptyInputGivesEmptyOutput) {
  // Having no record 0 is neither an error nor worth a warning. -r is used because it needs no
  // window.
  const run_result r = run_program(k_program, {"-r"}, with_stdin(""));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

// Standard descriptors closed as a shell's "<&-", ">&-" and "2>&-" leave
// them, on a run with standard input from bytes (empty when bytes is null).
run_options closed(bool in, bool out, bool err, const std::string* bytes = nullptr) {
  // The bytes are taken over before the return, so the pointer need only be valid during the call.
  // A pointer to an empty string still supplies an input, one that ends at once.
  run_options options = bytes != nullptr ? with_stdin(*bytes) : run_options{};
  options.close_stdin = in;
  options.close_stdout = out;
  options.close_stderr = err;
  return options;
}

// A file the program opens while standard error (or input) is closed must
// not take the closed descriptor's place: the message would be written
// into it.
TEST(Commercial, ClosedStandardErrorNeverLetsAMessageIntoAFile) {
  const sample s = ten_records();
  temp_dir dir;
  const std::string keep = dir.file("keep.idx");
  const std::string missing = dir.file("missing");
  const std::string rec = dir.file("rec.idx");
  const std::string tail = "\x01\x02\x03";
  // An open returns the lowest free descriptor, so with 0 and 1 in use and 2 closed, the file
  // named by -o would become descriptor 2 and receive the message meant for standard error. The
  // expected err is empty in these cases because the message has nowhere to go; the status still
  // reports the failure.
  const run_options no_errors = closed(false, false, true, &s.input);
  const run_case cases[] = {
      {.name = "usage error after -o",
       .args = {"-o", keep, "-s", "1"},
       .options = no_errors,
       .before = {{keep, s.input}},
       .status = 1,
       .after = {{keep, s.input}}},
      {.name = "input that cannot be opened after -o",
       .args = {"-o", keep, "-i", missing, "-s", "1", "-e", "2"},
       .options = no_errors,
       .before = {{keep, s.input}},
       .status = 1,
       .after = {{keep, s.input}}},
      {.name = "unknown option after -o",
       .args = {"-o", keep, "-z"},
       .options = no_errors,
       .before = {{keep, s.input}},
       .status = 1,
       .after = {{keep, s.input}}},
      // In place with standard input closed too: both opens of the file
      // would land on the closed descriptors, the one for update on 2.
      {.name = "in place, usage error",
       .args = {rec, "-s", "1"},
       .options = closed(true, false, true),
       .before = {{rec, s.input}},
       .status = 1,
       .after = {{rec, s.input}}},
      // A run that warns about a trailing fragment edits the file and
      // nothing else.
      {.name = "in place, warning",
       .args = {rec, "-s", "3", "-e", "5"},
       .options = closed(true, false, true),
       .before = {{rec, s.input + tail}},
       .after = {{rec, s.expected + tail}}},
  };
  expect_runs(cases);
}

// A closed standard input or output is still unreadable or unwritable: the
// messages and statuses are those of a descriptor that is not there.
TEST(Commercial, ClosedStandardInputOrOutputFailsAsBefore) {
  const sample s = ten_records();
  temp_dir dir;
  const std::string rec = dir.file("rec.idx");
  // Written once and not per case, since no case here may change it; the comparison after the runs
  // checks that.
  write_file(rec, s.input);
  const std::string empty;
  const std::string unreadable = fatal_error("Couldn't read input: Bad file descriptor");
  const std::string unwritable = fatal_error("Couldn't write output: Bad file descriptor");
  // With both closed, the input is the one reported. Empty input with the output closed still
  // fails, although there is not a byte to write. A closed descriptor that the run does not need
  // is no error: -i works without standard input, and an in-place edit needs neither.
  const run_case cases[] = {
      {.name = "filter, input closed",
       .args = {"-s", "3", "-e", "5"},
       .options = closed(true, false, false),
       .status = 1,
       .err = unreadable},
      {.name = "filter, output closed",
       .args = {"-s", "3", "-e", "5"},
       .options = closed(false, true, false, &s.input),
       .status = 1,
       .err = unwritable},
      {.name = "empty input, output closed",
       .args = {"-s", "3", "-e", "5"},
       .options = closed(false, true, false, &empty),
       .status = 1,
       .err = unwritable},
      {.name = "both closed",
       .args = {"-r"},
       .options = closed(true, true, false),
       .status = 1,
       .err = unreadable},
      {.name = "-i, output closed",
       .args = {"-i", rec, "-s", "3", "-e", "5"},
       .options = closed(false, true, false),
       .status = 1,
       .err = unwritable},
      {.name = "-o, input closed",
       .args = {"-o", dir.file("out.idx"), "-s", "3", "-e", "5"},
       .options = closed(true, false, false),
       .status = 1,
       .err = unreadable},
      {.name = "-i, input closed",
       .args = {"-i", rec, "-s", "3", "-e", "5"},
       .options = closed(true, false, false),
       .out = s.expected},
      {.name = "in place, input and output closed",
       .args = {rec, "-r", "-s", "9", "-e", "9"},
       .options = closed(true, true, false)},
      {.name = "help, all but errors closed",
       .args = {"-h"},
       .options = closed(true, true, false),
       .err = k_usage},
      {.name = "help, all closed", .args = {"-h"}, .options = closed(true, true, true)},
  };
  expect_runs(cases);
  // The in-place case covers record 10, at 9 s, but its bit 0x01 was clear already, so removing it
  // leaves the file identical.
  EXPECT_EQ(read_file(rec), s.input);
}

// A FIFO in a scratch directory, held open for reading and writing by the
// test (so that no open of it waits) with bytes already in it.
class held_fifo {
 public:
  // The checks are EXPECTs because a constructor cannot use ASSERT, which returns a value-less
  // result from the function. The bytes must fit into the pipe at once: the descriptor does not
  // block, so a larger amount would be written short and fail the last check.
  held_fifo(const temp_dir& dir, const std::string& bytes) : path_(dir.file("pipe")) {
    EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
    // Close-on-exec keeps the program under test from inheriting this descriptor.
    fd_ = open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Closes the descriptor but leaves the name in the directory; a test that makes another FIFO
  // there must unlink it first.
  ~held_fifo() { close(fd_); }
  // A copy would close the same descriptor a second time.
  held_fifo(const held_fifo&) = delete;
  held_fifo& operator=(const held_fifo&) = delete;
  const std::string& path() const { return path_; }
  // Whatever is left in the pipe.
  std::string rest() const {
    std::string bytes;
    char buffer[4096];
    // This object holds the writing end itself, so the pipe never reports end of file. The loop
    // ends when the non-blocking read finds it empty and returns -1. Reading drains the pipe, so a
    // second call finds nothing.
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// Reading a pipe and writing the same pipe would read back the program's own
// output for ever; editing a pipe in place cannot write anything back.
TEST(Commercial, PipeAsInputAndOutputIsRefused) {
  const sample s = ten_records();
  temp_dir dir;
  const std::string pipe = dir.file("pipe");
  run_options limited;
  // A program that did loop or wait would be stopped after this time, turning a hang into a
  // failure.
  limited.time_limit = 5;
  run_options redirected = limited;
  redirected.stdin_path = pipe;
  redirected.stdout_path = pipe;
  const run_case cases[] = {
      {.name = "-i and -o",
       .args = {"-i", pipe, "-o", pipe, "-s", "1", "-e", "2"},
       .options = limited},
      {.name = "standard input and output", .args = {"-s", "1", "-e", "2"}, .options = redirected},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The inner block closes the FIFO before its name is removed below.
      const held_fifo fifo(dir, s.input);
      const run_result r = run_program(k_program, c.args, c.options);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, fatal_error("Output is the input pipe"));
      // Every byte is still in the pipe, so the refusal came before any reading, and nothing was
      // added to it either.
      EXPECT_TRUE(fifo.rest() == s.input);
    }
    // Both cases use the same path, and mkfifo fails if the name already exists.
    ASSERT_EQ(unlink(pipe.c_str()), 0);
  }
}

TEST(Commercial, PipeCannotBeEditedInPlace) {
  const sample s = ten_records();
  temp_dir dir;
  run_options limited;
  limited.time_limit = 5;
  {
    // Nothing holds the other end: the program must not wait for a writer.
    SCOPED_TRACE("no writer");
    // Made by hand because held_fifo would itself count as a writer. An ordinary open for reading
    // waits until some process opens the other end.
    ASSERT_EQ(mkfifo(dir.file("alone").c_str(), 0600), 0);
    const run_result r = run_program(k_program, {dir.file("alone"), "-s", "1", "-e", "2"}, limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, fatal_error("A pipe cannot be edited in place"));
  }
  {
    // Refused before anything is read: the records stay in the pipe.
    SCOPED_TRACE("records waiting");
    const held_fifo fifo(dir, s.input);
    const run_result r = run_program(k_program, {fifo.path(), "-s", "1", "-e", "2"}, limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, fatal_error("A pipe cannot be edited in place"));
    EXPECT_TRUE(fifo.rest() == s.input);
  }
}

// A recording, a media container or a guide snapshot named as the index is
// refused, whichever way of working, before anything is created, emptied or
// written.
TEST(Commercial, FileThatIsPlainlyNoIndexIsRefusedAndLeftAsItWas) {
  struct foreign_case {
    const char* what;
    std::string bytes;
  };
  // Filler that makes each file much longer than its opening bytes, so the kind must be told from
  // the start of the contents.
  const std::string tail(19000, '\x5A');
  const foreign_case kinds[] = {
      {"an MPEG transport stream", ts_packets(104)},
      {"an MPEG program stream", k_mpeg2_pack + k_system_header + tail},
      {"an MPEG program stream", k_mpeg1_pack + k_system_header + tail},
      {"an MP4/QuickTime file", k_mp4_ftyp + tail},
      {"a Matroska/WebM file", ebml_header("webm") + tail},
      {"a guide snapshot", k_snapshot_header + tail},
  };
  for (const foreign_case& kind : kinds) {
    SCOPED_TRACE(kind.what);
    temp_dir dir;
    const std::string clip = dir.file("clip");
    const std::string keep = dir.file("keep.idx");
    const std::string list = dir.file("l.edl");
    write_file(clip, kind.bytes);
    write_file(keep, "precious records");
    // A valid list, so that the --edl runs are refused for the index and not for the list.
    write_file(list, "1 2 3\n");
    const std::string refusal = fatal_error(clip + " is " + kind.what + ", not an index file");
    // Between them the lines cover in-place edits, file to file, file to standard output, and the
    // modes that only report. Each has to give the same refusal, so the check must come ahead of
    // whatever the mode does.
    const std::vector<std::string> lines[] = {
        {"-s", "0", "-e", "4000000000", "-f", "2", clip},
        {"-r", clip},
        {"-i", clip, "-o", keep, "-s", "1", "-e", "2"},
        {"-i", clip, "-r"},
        {"--list", clip},
        {"--dry-run", "-r", clip},
        {"--edl", list, "-i", clip, "-o", dir.file("new.idx")},
        {"--edl", list, clip},
    };
    for (const std::vector<std::string>& args : lines) {
      SCOPED_TRACE(args.front());
      const run_result r = run_program(k_program, args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, refusal);
    }
    EXPECT_TRUE(read_file(clip) == kind.bytes);
    EXPECT_EQ(read_file(keep), "precious records");
    struct stat st;
    // Elsewhere -o creates a missing file even on a run that then fails; here the refusal must
    // come first, so the name must not exist.
    EXPECT_NE(stat(dir.file("new.idx").c_str(), &st), 0);
    // From standard input, named as the list messages name it.
    const std::string from_stdin =
        fatal_error(std::string("(standard input) is ") + kind.what + ", not an index file");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-r"}, {"-o", keep, "-r"}, {"--list"}}) {
      // A path is not available here, so the expected text names the input "(standard input)". The
      // -o run must again leave keep as it was.
      SCOPED_TRACE("standard input, " + args.front());
      const run_result r = run_program(k_program, args, with_stdin(kind.bytes));
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, from_stdin);
    }
    EXPECT_EQ(read_file(keep), "precious records");
  }
}

// Writes bytes into a FIFO a hundred at a time, so that the reader gets
// them split across reads.
class fifo_writer {
 public:
  // The thread captures copies of both strings, so a caller may pass temporaries. Opening for
  // writing waits until a reader appears, so the program has to be run while this object lives.
  fifo_writer(const std::string& path, const std::string& bytes)
      : thread_([path, bytes] {
          const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
          // 100 is not a multiple of the 32-byte record, so pieces end inside records: the 352
          // bytes of ten_records go out as 100, 100, 100 and 52. The pause gives the reader time
          // to take each piece by itself. A failed open skips the loop, and a short or failed
          // write ends it.
          for (std::size_t at = 0; fd >= 0 && at < bytes.size(); at += 100) {
            const std::size_t n = std::min<std::size_t>(100, bytes.size() - at);
            if (write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) break;
            usleep(200);
          }
          if (fd >= 0) close(fd);
        }) {}
  // Waits for the writer to finish, so a FIFO can be used again by the next one without their
  // bytes mixing.
  ~fifo_writer() { thread_.join(); }
  fifo_writer(const fifo_writer&) = delete;
  fifo_writer& operator=(const fifo_writer&) = delete;

 private:
  std::thread thread_;
};

// A pipe is recognised from its first bytes however they arrive, and the
// bytes read to recognise it are the pass's input as usual.
TEST(Commercial, PipeIsRecognisedFromItsFirstBytesThenReadAsUsual) {
  temp_dir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  run_options options;
  options.stdin_path = fifo;
  options.time_limit = 10;
  {
    SCOPED_TRACE("transport stream");
    const fifo_writer writer(fifo, ts_packets(8));
    const run_result r = run_program(k_program, {"-r"}, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              fatal_error("(standard input) is an MPEG transport stream, not an index file"));
  }
  const sample s = ten_records();
  // With no tail the whole stream is only 352 bytes; with 200 zero records it is 6752, so input
  // goes on long after the first bytes. The zero records have time 0, before record 1, and stay
  // unmarked.
  for (const std::string& tail : {std::string(), std::string(200 * 32, '\0')}) {
    SCOPED_TRACE(tail.size());
    const fifo_writer writer(fifo, s.input + tail);
    const run_result r = run_program(k_program, {"-s", "3", "-e", "5"}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == s.expected + tail);
  }
}

}  // namespace
