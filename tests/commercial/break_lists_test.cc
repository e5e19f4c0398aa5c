// Black-box tests of commercial's long options: the synonyms, --help and
// --version, listing the marked breaks, applying break lists, dry runs, and
// the round trip from a list to a marked index and back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "commercial/testing/index_testing.h"
#include "tests/commercial/commercial_testing.h"
#include "tests/support/run_program.h"

using namespace commercial;

namespace {

// Runs the built program as a child process and compares its exit status, standard output,
// standard error and the bytes left on disk with exact expected values. Indexes are built in
// memory by index_of from small lists of flags and offsets, then piped in through with_stdin or
// written to the fixture's scratch folder with put. The expected index is built by the same helper
// with other flags, so a comparison also covers the times and fill bytes that a run must leave
// alone. Listing tests feed the program's own output back to it as a break list. Tests of refused
// runs also check that no output was created or changed.
const std::string k_program = COMMERCIAL_PATH;
const std::string k_version = PROJECT_VERSION_TEXT;

// Time of offset 0, in the nanoseconds that the offsets use. The program lists times relative to
// record 1, so this base doesn't show in any listing; it gives records large absolute times, and
// leaves room for offsets below zero.
constexpr std::uint64_t k_t0 = 1700000000 * k_second;

// One record of an index: its flag byte and its offset from record 1.
struct entry {
  // The whole flag byte, not just the mark: bit 1 is what the default mask tests, and the tests
  // set other bits such as 0x40 or 0x80 to show that they survive.
  std::uint8_t flag;
  // Nanoseconds, and it may be negative. Offsets equal the listed times only while the first entry
  // is at 0: with entries at 10, 5 and 1 s, the program lists the last one as -9.
  std::int64_t offset;
};

// Record 0 (with a time of its own and a set flag, which nothing may
// change or list), then one record for each entry, each with its own fill.
std::string index_of(const std::vector<entry>& entries) {
  // Record 0 carries the mark bit, so a run that wrongly listed it, cleared it or counted it as a
  // change would fail the exact comparisons.
  std::string bytes = make_record(0x01, 5, 0x77);
  // The fill depends on an entry's position alone, so two indexes built from entries with the same
  // offsets differ in nothing but their flags. It is one byte and wraps to 0 after 208 entries,
  // which means that long indexes repeat their fills.
  std::uint8_t fill = 0x30;
  // The cast makes a negative offset wrap, and the unsigned sum wraps back: -40000000 gives a time
  // 40 ms before k_t0.
  for (const entry& e : entries)
    bytes += make_record(e.flag, k_t0 + static_cast<std::uint64_t>(e.offset), fill++);
  return bytes;
}

// Records one frame of 29.97 per second apart (33366667 ns, the 100 s
// mark falling between frames), flags from marked.
std::vector<entry> frames(std::size_t count, bool (*marked)(std::int64_t) = nullptr) {
  // The callback gets the offset in nanoseconds here, while the one for frames_at_25 gets the
  // frame number. Without a callback no record is marked. Bit 0x80 is set on each record so that
  // marking and clearing can be seen to keep it.
  std::vector<entry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const auto offset = static_cast<std::int64_t>(i) * 33366667;
    entries.push_back(
        {static_cast<std::uint8_t>(marked != nullptr && marked(offset) ? 0x81 : 0x80), offset});
  }
  return entries;
}

// Records one frame of 25 per second apart, flag 1 on the frames that
// marked names, 0 elsewhere.
std::vector<entry> frames_at_25(std::int64_t count, bool (*marked)(std::int64_t) = nullptr) {
  // A frame lasts exactly 40000000 ns at this rate, so frame numbers turn into times without
  // rounding: frame 9 is at 360000000 ns, or 0.36 s.
  std::vector<entry> entries;
  for (std::int64_t f = 0; f < count; ++f)
    entries.push_back(
        {static_cast<std::uint8_t>(marked != nullptr && marked(f) ? 1 : 0), f * 40000000});
  return entries;
}

// Frames 9 to 19: the list's 10 to 20, frame numbers counted from 1.
bool tenth_to_twentieth(std::int64_t f) { return f >= 9 && f <= 19; }

run_options with_stdin(const std::string& bytes) {
  run_options options;
  options.stdin_data = bytes;
  // Set together with the bytes, because an empty stdin_data alone can't tell empty input from
  // input that was not given; some tests pass an empty string on purpose.
  options.use_stdin_data = true;
  return options;
}

// Long options that getopt refuses: status 1, nothing written, the
// diagnostic after the program's name and then the Try line.
struct diagnostic_case {
  // Must hold at least one argument, since expect_usage_errors takes the first one as its trace
  // label.
  std::vector<std::string> args;
  // Starts with a colon, because the program's path is put in front of it, and ends with a line
  // feed, because the usage text follows directly.
  std::string diagnostic;
};

void expect_usage_errors(const std::vector<diagnostic_case>& cases) {
  for (const diagnostic_case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const run_result r = run_program(k_program, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, k_program + c.diagnostic + k_try_help);
  }
}

// A scratch folder with an index and a list in it.
class BreakLists : public ::testing::Test {
 protected:
  // Gives a path in the scratch folder without creating anything, so it also serves to name
  // outputs that must not exist yet and inputs that are absent.
  std::string file(const std::string& name) const { return dir_.file(name); }
  // Writes the bytes and returns the path, ready to be used as an argument. A name used twice is
  // written again, which the loops over frame rates rely on for a.idx and b.idx.
  std::string put(const std::string& name, const std::string& bytes) const {
    write_file(dir_.file(name), bytes);
    return dir_.file(name);
  }
  // A member of the fixture, which GoogleTest builds anew for each test, so files of one test
  // can't be seen by another.
  temp_dir dir_;
};

TEST_F(BreakLists, LongOptionsAreSynonymsOfTheLetters) {
  const std::string input =
      index_of({{0, 0}, {0, 3 * 1000000000ll}, {0, 4 * 1000000000ll}, {2, 6 * 1000000000ll}});
  const std::string in = put("in.idx", input);
  const run_result shorts =
      run_program(k_program, {"-i", in, "-o", file("a.idx"), "-s", "3", "-e", "5", "-f", "3"});
  const run_result longs = run_program(k_program, {"--input", in, "--output=" + file("b.idx"),
                                                   "--start=3", "--end", "5", "--mask", "3"});
  const run_result abbreviated = run_program(
      k_program, {"--inp", in, "--out", file("c.idx"), "--st", "3", "--en=5", "--ma=3"});
  for (const run_result* r : {&shorts, &longs, &abbreviated}) {
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->err, "");
  }
  EXPECT_NE(read_file(file("a.idx")), input);
  EXPECT_EQ(read_file(file("b.idx")), read_file(file("a.idx")));
  EXPECT_EQ(read_file(file("c.idx")), read_file(file("a.idx")));

  const run_result removed = run_program(k_program, {"--remove", "-f", "2"}, with_stdin(input));
  EXPECT_EQ(
      removed.out,
      index_of({{0, 0}, {0, 3 * 1000000000ll}, {0, 4 * 1000000000ll}, {0, 6 * 1000000000ll}}));
  // The checks of the letters hold for their synonyms, with their messages.
  const run_result twice = run_program(k_program, {"-s", "1", "--start", "2"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_EQ(twice.err, long_usage_error("Can only specify one start time"));
  const run_result lone = run_program(k_program, {"--end=4"});
  EXPECT_EQ(lone.err, long_usage_error("If you specify start or end, specify both"));
}

TEST_F(BreakLists, HelpGoesToStandardOutputAndNamesEveryOption) {
  const run_result r = run_program(k_program, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.out.rfind("Usage: commercial [OPTION]... [FILE]\n", 0), 0u);
  for (const char* option :
       {"-i, --input=FILE", "-o, --output=FILE", "-s, --start=SECONDS", "-e, --end=SECONDS",
        "-r, --remove", "-f, --mask=MASK", "--edl=LIST", "--replace", "--fps=RATE",
        "--list[=FORMAT]", "--dry-run", "  -h ", "--help", "--version", "Exit status:", "README"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
  // It ends with where to read more: the manual pages, then the README.
  const std::string more =
      "Full documentation: 'man commercial' (the list formats: 'man orvane-formats');\n"
      "the README's commercial section describes the index record, the list\n"
      "formats and the time rules, with a worked example.\n";
  ASSERT_GE(r.out.size(), more.size());
  EXPECT_EQ(r.out.substr(r.out.size() - more.size()), more);
  // -h stays the usage text on standard error, as it was.
  const run_result short_help = run_program(k_program, {"-h"});
  EXPECT_EQ(short_help.out, "");
  EXPECT_EQ(short_help.err, k_usage);
  EXPECT_EQ(run_program(k_program, {"--he"}).out, r.out);
  const run_result full = run_program(k_program, {"--help"}, [] {
    run_options o;
    o.stdout_path = "/dev/full";
    return o;
  }());
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, fatal_error("Couldn't write output: No space left on device"));
}

TEST_F(BreakLists, VersionIsTheBuildsOwn) {
  const run_result r = run_program(k_program, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The version text comes from the build through the same macro as k_version, so a new release
  // needs no change here; the rest of the text is fixed.
  EXPECT_EQ(r.out, "commercial (orvane tools) " + k_version +
                       "\nCopyright (C) 2026 the orvane tools authors\nLicense: MIT\n");
}

TEST_F(BreakLists, UnknownAndAmbiguousLongOptionsAreUsageErrors) {
  // The message repeats an unknown option as typed, value included, but names a known one by its
  // full name. "--e" fits both --end and --edl, and "--re" both --remove and --replace, so neither
  // may be settled by guessing.
  expect_usage_errors({
      {{"--word"}, ": unrecognized option '--word'\n"},
      {{"-s", "1", "-e", "2", "--frobnicate=3"}, ": unrecognized option '--frobnicate=3'\n"},
      {{"--e", "5"}, ": option '--e' is ambiguous; possibilities: '--end' '--edl'\n"},
      {{"--re"}, ": option '--re' is ambiguous; possibilities: '--remove' '--replace'\n"},
      {{"--remove=yes"}, ": option '--remove' doesn't allow an argument\n"},
      {{"--edl"}, ": option '--edl' requires an argument\n"},
  });
}

// --edl-format shares its first letters with --edl: the prefixes of --edl
// read and are refused as before, and --edl-format's own as its.
TEST_F(BreakLists, PrefixesOfEdlStayAsTheyWereBesideEdlFormat) {
  // "--ed" fits both --edl and --edl-format, yet it must be read as --edl and fail for want of a
  // value, not as ambiguous. From "--edl-f" on, the longer option is meant.
  expect_usage_errors({
      {{"--e=5"}, ": option '--e=5' is ambiguous; possibilities: '--end' '--edl'\n"},
      {{"--ed"}, ": option '--edl' requires an argument\n"},
      {{"--edl-format"}, ": option '--edl-format' requires an argument\n"},
      {{"--edl-f"}, ": option '--edl-format' requires an argument\n"},
  });
  const std::string list = put("l.edl", "1 2 3\n");
  // The break from 1 to 2 s holds the record at 1.5 s and not the one at 0, so a run that took the
  // list gives a different index from one that ignored it.
  const std::string input = index_of({{0, 0}, {0, 1500000000}});
  const run_result abbreviated = run_program(k_program, {"--ed", list}, with_stdin(input));
  EXPECT_EQ(abbreviated.status, 0);
  EXPECT_EQ(abbreviated.err, "");
  EXPECT_EQ(abbreviated.out, index_of({{0, 0}, {1, 1500000000}}));
  // Naming the format that the program would have found by itself must change nothing, so the
  // output is compared with that of the run without it.
  const run_result forced =
      run_program(k_program, {"--edl-f=edl", "--edl", list}, with_stdin(input));
  EXPECT_EQ(forced.out, abbreviated.out);
}

TEST_F(BreakLists, ListPrintsEachRunOfMarkedRecordsExactly) {
  // With the default mask, records 2 and 3 form one run, listed from the first one's time to the
  // last one's: 72.5 to 600, not up to the next unmarked record at 700. Flag 0x81 counts as marked
  // because of its low bit, flag 0x02 does not, and a run of one record has equal start and end.
  const std::string input = index_of({{0x00, 0},
                                      {0x01, 72500000000},
                                      {0x03, 600000000000},
                                      {0x00, 700000000000},
                                      {0x81, 1017391366666},
                                      {0x00, 1100000000000},
                                      {0x02, 1200000000000},
                                      {0x01, -40000000}});
  const std::string in = put("rec.idx", input);
  // Fractions are printed to the nanosecond without trailing zeros: 1017391366666 ns becomes
  // 1017.391366666 and 600000000000 ns becomes 600. A time before record 1 gets a minus sign.
  const std::string expected = "72.5\t600\t3\n1017.391366666\t1017.391366666\t3\n-0.04\t-0.04\t3\n";
  const run_result from_stdin = run_program(k_program, {"--list"}, with_stdin(input));
  const run_result operand = run_program(k_program, {"--list=edl", in});
  const run_result named = run_program(k_program, {"-i", in, "--li"});
  for (const run_result* r : {&from_stdin, &operand, &named}) {
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->err, "");
    EXPECT_EQ(r->out, expected);
  }
  EXPECT_EQ(read_file(in), input);
  // -f chooses the bits that mark a record.
  const run_result mask = run_program(k_program, {"--list", "-f", "2", in});
  EXPECT_EQ(mask.out, "600\t600\t3\n1200\t1200\t3\n");
  // Record 0 is never listed, and an index without marks lists nothing.
  const run_result none =
      run_program(k_program, {"--list"}, with_stdin(index_of({{0, 0}, {0x80, 1}})));
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(run_program(k_program, {"--list"}, with_stdin("")).out, "");
}

// Times that go back within a run of marks: the run is listed in pieces
// whose times rise, each a line that --edl takes back, with one note that
// names the index and the first record where time fell.
TEST_F(BreakLists, ListCutsRunsWhereTimeGoesBackwards) {
  const std::int64_t s = 1000000000;
  // Records 2 and 3 are one run of marks, but time drops from 10 to 5 s inside it. As a single
  // line it would read "10 5", a break that ends before it starts, which --edl refuses.
  const std::string input = index_of({{0, 0}, {1, 10 * s}, {1, 5 * s}, {0, 20 * s}});
  const std::string in = put("back.idx", input);
  auto note = [](const std::string& name, int record) {
    return "*** NOTE: " + name + ": times go backwards at record " + std::to_string(record) +
           "; breaks are listed run by run\n";
  };
  const run_result operand = run_program(k_program, {"--list", in});
  const run_result named = run_program(k_program, {"--list", "-i", in});
  const run_result piped = run_program(k_program, {"--list"}, with_stdin(input));
  // The note must name the index by its path whether it came as an operand or with -i, and as
  // "(standard input)" when it was piped.
  for (const auto& [r, name] :
       {std::pair{&operand, in}, {&named, in}, {&piped, std::string("(standard input)")}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->out, "10\t10\t3\n5\t5\t3\n");
    EXPECT_EQ(r->err, note(name, 3));
  }
  // The listing, applied to the index without its marks, marks exactly
  // the records it came from.
  const std::string listed = put("listed.edl", operand.out);
  // Same times and fills as the input but without marks, so after the list is applied the whole
  // index can be compared with the first one.
  const std::string plain = index_of({{0, 0}, {0, 10 * s}, {0, 5 * s}, {0, 20 * s}});
  const run_result again = run_program(k_program, {"--edl", listed}, with_stdin(plain));
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.out, input);

  // Runs of several records, cut at each fall, equal times kept together;
  // the note comes once, for the first fall.
  const std::string zigzag = index_of({{1, 0},
                                       {1, 2 * s},
                                       {1, 2 * s},
                                       {1, 1 * s},
                                       {1, 3 * s},
                                       {0, 4 * s},
                                       {1, 9 * s},
                                       {1, 8 * s},
                                       {1, 7 * s},
                                       {0, 6 * s},
                                       {1, 5 * s}});
  const run_result cut = run_program(k_program, {"--list"}, with_stdin(zigzag));
  EXPECT_EQ(cut.out, "0\t2\t3\n1\t3\t3\n9\t9\t3\n8\t8\t3\n7\t7\t3\n5\t5\t3\n");
  EXPECT_EQ(cut.err, note("(standard input)", 4));
  const std::string cut_list = put("cut.edl", cut.out);
  // The zigzag index already has its marks in bit 1, so the list is applied to bit 2 instead, and
  // listing with mask 2 shows just what this run set. The pieces 0 to 2 and 1 to 3 overlap, but
  // the unmarked records at 4 and 6 s are in none of them, so the listing comes back the same.
  const run_result remarked =
      run_program(k_program, {"--edl", cut_list, "-f", "2"}, with_stdin(zigzag));
  EXPECT_EQ(remarked.status, 0);
  EXPECT_EQ(run_program(k_program, {"--list", "-f", "2"}, with_stdin(remarked.out)).out, cut.out);

  // FFmpeg chapters: no chapter ends before it starts.
  const run_result chapters = run_program(k_program, {"--list=ffmetadata", in});
  EXPECT_EQ(chapters.err, note(in, 3));
  auto chapter = [](const char* start, const char* end, const char* title) {
    return std::string("[CHAPTER]\nTIMEBASE=1/1000000000\nSTART=") + start + "\nEND=" + end +
           "\ntitle=" + title + "\n";
  };
  // The last show chapter starts at 10 s, the latest time reached so far, and not at 5 s where the
  // last commercial piece stands. The two commercial chapters keep the order of the records.
  EXPECT_EQ(chapters.out, ";FFMETADATA1\n" + chapter("0", "10000000000", "Show") +
                              chapter("10000000000", "10000000000", "Commercial") +
                              chapter("5000000000", "5000000000", "Commercial") +
                              chapter("10000000000", "20000000000", "Show"));

  // A dry run lists the breaks as they would stand, in the same pieces.
  const std::string window = put("window.edl", "5 10 3\n");
  // The window from 5 to 10 s holds exactly the two records that are marked already, so nothing
  // would change, yet the breaks are still listed, in the same two pieces.
  const run_result dry = run_program(k_program, {"--dry-run", "--edl", window, in});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.out, "10\t10\t3\n5\t5\t3\n## 0 records would change\n");
  EXPECT_EQ(dry.err, note(in, 3));
  // Time that falls between runs, not within one, cuts nothing.
  const run_result apart = run_program(k_program, {"--list"},
                                       with_stdin(index_of({{1, 10 * s}, {0, 5 * s}, {1, 1 * s}})));
  EXPECT_EQ(apart.out, "0\t0\t3\n-9\t-9\t3\n");
  EXPECT_EQ(apart.err, "");
  EXPECT_EQ(read_file(in), input);
}

TEST_F(BreakLists, ListReadsAFileThatCannotBeWritten) {
  const std::string in = put("ro.idx", index_of({{1, 0}}));
  // Read permission alone must be enough, since a listing doesn't change the index. A run that
  // opened the operand for writing, as marking in place does, would be refused for a user whom
  // file permissions bind.
  ASSERT_EQ(chmod(in.c_str(), 0444), 0);
  const run_result r = run_program(k_program, {"--list", in});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0\t0\t3\n");
}

TEST_F(BreakLists, ListAsFfmpegMetadataCoversTheRecording) {
  // The chapters must join up from the first record to the last. A commercial runs from its first
  // marked record to its last, here 0 to 1 s, and the show takes over from there until the next
  // marked record at 3.5 s. A run of one record gives a chapter of no length.
  const std::string input = index_of({{1, 0},
                                      {1, 1000000000},
                                      {0, 2000000000},
                                      {1, 3500000000},
                                      {0, 4000000000},
                                      {0, 9000000000}});
  const run_result r = run_program(k_program, {"--list=ffmetadata"}, with_stdin(input));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  auto chapter = [](const char* start, const char* end, const char* title) {
    return std::string("[CHAPTER]\nTIMEBASE=1/1000000000\nSTART=") + start + "\nEND=" + end +
           "\ntitle=" + title + "\n";
  };
  EXPECT_EQ(r.out, ";FFMETADATA1\n" + chapter("0", "1000000000", "Commercial") +
                       chapter("1000000000", "3500000000", "Show") +
                       chapter("3500000000", "3500000000", "Commercial") +
                       chapter("3500000000", "9000000000", "Show"));
  const run_result unmarked = run_program(k_program, {"--list=ffmetadata"},
                                          with_stdin(index_of({{0, 0}, {0, 7000000000}})));
  EXPECT_EQ(unmarked.out, ";FFMETADATA1\n" + chapter("0", "7000000000", "Show"));
}

TEST_F(BreakLists, ListAndDryRunReportReadAndWriteErrors) {
  const std::string input = index_of({{1, 0}, {1, 1000000000}});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list"}, {"--dry-run", "-r"}}) {
    SCOPED_TRACE(args.front());
    std::vector<std::string> from_folder = args;
    // A folder can be opened for reading but not read, so this reaches the error path of the read
    // itself, which opening a name that doesn't exist would not.
    from_folder.insert(from_folder.end(), {"-i", dir_.path()});
    const run_result unreadable = run_program(k_program, from_folder);
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(unreadable.out, "");
    EXPECT_EQ(unreadable.err, fatal_error("Couldn't read input: Is a directory"));
    run_options full = with_stdin(input);
    // The listing and the dry run's report are the whole result of these runs, so failing to write
    // them must give status 1 just as failing to write records does.
    full.stdout_path = "/dev/full";
    const run_result unwritable = run_program(k_program, args, full);
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, fatal_error("Couldn't write output: No space left on device"));
  }
}

TEST_F(BreakLists, ListPartialRecordIsIgnoredWithAWarning) {
  // The three bytes after the last whole record are too few to make another. The listing goes on
  // with the whole records and the run still succeeds; only the warning tells of the rest.
  const run_result r = run_program(k_program, {"--list"}, with_stdin(index_of({{1, 0}}) + "abc"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0\t0\t3\n");
  EXPECT_EQ(r.err, "*** WARNING: input ends with a partial record of 3 bytes; ignored\n");
}

TEST_F(BreakLists, RefusedCombinations) {
  const std::string list = put("l.edl", "1 2 3\n");
  const std::string in = put("in.idx", index_of({{0, 0}}));
  const std::string list_only =
      "--list changes nothing: it takes no -s, -e, -r, -o, --edl, --replace or --dry-run";
  struct refused_case {
    std::vector<std::string> args;
    std::string error;
  };
  const refused_case cases[] = {
      {{"--list", "-s", "1", "-e", "2"}, long_usage_error(list_only)},
      {{"--list", "-r"}, long_usage_error(list_only)},
      {{"--list", "-o", file("out.idx")}, long_usage_error(list_only)},
      {{"--list", "--edl", list}, long_usage_error(list_only)},
      {{"--list", "--dry-run"}, long_usage_error(list_only)},
      {{"--list=json"},
       long_usage_error("Unknown list format json (edl, ffmetadata, comskip, vdr or chapters)")},
      {{"--list=comskip", in}, long_usage_error("--list=comskip needs --fps")},
      {{"--list=vdr", in}, long_usage_error("--list=vdr needs --fps")},
      {{"--list=comskip", "--fps", "25", "-r", in}, long_usage_error(list_only)},
      // The format goes only after "=": otherwise it is the file's name.
      {{"--list", file("ffmetadata")},
       fatal_error("Couldn't open " + file("ffmetadata") + ": No such file or directory")},
      {{"--edl", list, "--edl", list}, long_usage_error("Can only specify one break list")},
      {{"--edl", list, "-s", "1", "-e", "2"},
       long_usage_error("--edl takes the place of -s and -e: use one or the other")},
      {{"-s", "1", "--edl", list},
       long_usage_error("--edl takes the place of -s and -e: use one or the other")},
      {{"--replace", "-s", "1", "-e", "2"}, long_usage_error("--replace needs --edl")},
      {{"--fps", "25", "-s", "1", "-e", "2"}, long_usage_error("--fps needs --edl or --list")},
      {{"--fps", "25", "-r"}, long_usage_error("--fps needs --edl or --list")},
      {{"--fps", "25", "--list", "-r"}, long_usage_error(list_only)},
      {{"--fps", "0", "--edl", list},
       long_usage_error("Frame rate must be a number above 0, as 25, 29.97 or 30000/1001")},
      {{"--fps", "25", "--fps=25", "--edl", list},
       long_usage_error("Can only specify one frame rate")},
      {{"--edl-format=edl", "-s", "1", "-e", "2"}, long_usage_error("--edl-format needs --edl")},
      {{"--edl-format=txt", "--edl", list},
       long_usage_error(
           "Unknown break list format txt (edl, comskip, ffmetadata, videoredo, beyondtv, "
           "vdr or chapters)")},
      {{"--edl-format=edl", "--edl-format=edl", "--edl", list},
       long_usage_error("Can only specify one break list format")},
      {{"--replace", "--edl", list, "-r"},
       long_usage_error("--replace clears and sets the marks: it takes no -r")},
      {{"--edl", "-"},
       long_usage_error(
           "--edl - reads the list from standard input: name the index with -i or as the file")},
      {{"--edl", file("missing.edl")},
       fatal_error("Couldn't open break list " + file("missing.edl") +
                   ": No such file or directory")},
      {{"--edl", dir_.path()},
       fatal_error("Couldn't read break list " + dir_.path() + ": Is a directory")},
      {{"--dry-run"},
       long_usage_error("It doesn't make much sense to set the whole stream to commercial")},
      {{"--dry-run", "-s", "1"}, long_usage_error("If you specify start or end, specify both")},
      {{"--dry-run", in, file("b")},
       long_usage_error("If input and output are separate files, must use -i and -o")},
      {{"--dry-run", "-i", file("missing"), "-r"},
       fatal_error("Couldn't open " + file("missing") + ": No such file or directory")},
      {{"--dry-run", "-r", "-o", file("no/such/dir/x")},
       fatal_error("Couldn't open " + file("no/such/dir/x") + ": No such file or directory")},
      {{"--dry-run", "-r", file("missing")},
       fatal_error("Couldn't open " + file("missing") + ": No such file or directory")},
  };
  for (const refused_case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const run_result r = run_program(k_program, c.args, with_stdin(index_of({{0, 0}})));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.error);
  }
}

// Records a second apart, 0 to 20 s; the list marks 5.5 to 8 and 15 to
// 16.25, and records before record 1's time or after the last are no harm.
struct edl_sample {
  std::string input = index_of(whole_seconds(0));
  // The lines that count are 5.5 to 7, 15 to 16.25 (as minutes and seconds), 6.5 to 8 and 7 to
  // 7.5; they are out of order and overlap, and add up to 5.5 to 8 and 15 to 16.25. The line with
  // action 1 and the one with two fields are skipped. Carriage returns, blank lines, a comment
  // line, spaces and tabs are mixed on purpose.
  std::string list =
      "## breaks\r\n5.5 7 3\r\n\r\n00:15 0:16.25 0\r\n1 3 1\r\n2 4\r\n-10 -5 3\r\n6.5\t8\t0\r\n100 "
      "200 3\r\n7 7.5 3\r\n";
  std::string marked = index_of(whole_seconds(1));

  // Gives 21 records; marking is 1 for the marked version and 0 for the plain one. Flag 0x40 is
  // set in both, so a run that wrote the whole flag byte instead of one bit would show.
  static std::vector<entry> whole_seconds(int marking) {
    std::vector<entry> entries;
    for (std::int64_t s = 0; s <= 20; ++s) {
      // Both ends of a break count. Records stand on whole seconds, so 5.5 to 8 takes in 6, 7 and
      // 8, and 15 to 16.25 takes in 15 and 16.
      const bool inside = (s >= 6 && s <= 8) || s == 15 || s == 16;
      entries.push_back(
          {static_cast<std::uint8_t>(0x40 | (marking == 1 && inside ? 1 : 0)), s * 1000000000});
    }
    return entries;
  }
};

TEST_F(BreakLists, EdlMarksEveryBreakInEachWayOfWorking) {
  const edl_sample s;
  const std::string list = put("breaks.edl", s.list);
  // The two lines counted are "1 3 1" and "2 4". Comment and blank lines aren't counted, and
  // neither are the breaks from -10 to -5 and from 100 to 200, which are valid but hold no record.
  const std::string note =
      "*** NOTE: " + list +
      ": skipped 2 lines that are not breaks (mute, scene marker or two fields)\n";

  const run_result filter = run_program(k_program, {"--edl", list}, with_stdin(s.input));
  EXPECT_EQ(filter.status, 0);
  EXPECT_EQ(filter.err, note);
  EXPECT_EQ(filter.out, s.marked);

  const std::string in = put("in.idx", s.input);
  // The output starts out with 9000 bytes of its own, so the exact comparison below also shows
  // that none of the old contents stay behind the new records.
  put("out.idx", std::string(9000, 'z'));
  const run_result to_file =
      run_program(k_program, {"-i", in, "-o", file("out.idx"), "--edl=" + list});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(read_file(file("out.idx")), s.marked);
  EXPECT_EQ(read_file(in), s.input);

  const std::string rec = put("rec.idx", s.input);
  // The option may come after the operand. In this way of working the result goes back into the
  // named file, so standard output must stay empty.
  const run_result in_place = run_program(k_program, {rec, "--edl", list});
  EXPECT_EQ(in_place.status, 0);
  EXPECT_EQ(in_place.out, "");
  EXPECT_EQ(read_file(rec), s.marked);

  // The list from standard input, the index named.
  const std::string rec2 = put("rec2.idx", s.input);
  // With the list on standard input, the index has to be named. The note then calls the list
  // "(standard input)", as it has no path to show.
  const run_result list_on_stdin = run_program(k_program, {"--edl", "-", rec2}, with_stdin(s.list));
  EXPECT_EQ(list_on_stdin.status, 0);
  EXPECT_EQ(list_on_stdin.err,
            "*** NOTE: (standard input): skipped 2 lines that are not breaks (mute, scene marker "
            "or two fields)\n");
  EXPECT_EQ(read_file(rec2), s.marked);

  // An output that is the input file is edited in place, never emptied.
  const std::string rec3 = put("rec3.idx", s.input);
  const run_result same_file =
      run_program(k_program, {"-i", rec3, "--edl", "-", "-o", rec3}, with_stdin(s.list));
  EXPECT_EQ(same_file.status, 0);
  EXPECT_EQ(read_file(rec3), s.marked);

  // -r clears what the list names, and only that.
  const run_result removed = run_program(k_program, {"--edl", list, "-r"}, with_stdin(s.marked));
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(removed.out, s.input);
}

TEST_F(BreakLists, EdlWithAMaskAndWithReplace) {
  const std::string list = put("l.edl", "2 3 3\n");
  const std::string input = index_of(
      {{0x01, 0}, {0x01, 1000000000}, {0x00, 2000000000}, {0x00, 3000000000}, {0x05, 4000000000}});
  // The flag is a single byte, so of mask 0x104 only the low byte, 0x04, can reach it. The records
  // at 2 and 3 s get 0x04, the one at 4 s has that bit already, and the 0x01 marks outside the
  // break are left alone.
  const run_result masked =
      run_program(k_program, {"--edl", list, "-f", "0x104"}, with_stdin(input));
  EXPECT_EQ(masked.out, index_of({{0x01, 0},
                                  {0x01, 1000000000},
                                  {0x04, 2000000000},
                                  {0x04, 3000000000},
                                  {0x05, 4000000000}}));
  // --replace: the list's breaks alone stay marked, other bits as they were.
  const run_result replaced =
      run_program(k_program, {"--replace", "--edl", list}, with_stdin(input));
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(replaced.out, index_of({{0x00, 0},
                                    {0x00, 1000000000},
                                    {0x01, 2000000000},
                                    {0x01, 3000000000},
                                    {0x04, 4000000000}}));
  // An empty list is a list of no breaks: with --replace it clears all.
  const std::string empty = put("empty.edl", "");
  // "--rep" is the shortest form that works, since "--re" also fits --remove.
  const run_result cleared = run_program(k_program, {"--rep", "--edl", empty}, with_stdin(input));
  EXPECT_EQ(cleared.out, index_of({{0x00, 0},
                                   {0x00, 1000000000},
                                   {0x00, 2000000000},
                                   {0x00, 3000000000},
                                   {0x04, 4000000000}}));
  // Without --replace an empty list adds no marks and takes none away, so the index must come out
  // byte for byte as it went in.
  const run_result nothing = run_program(k_program, {"--edl", empty}, with_stdin(input));
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.out, input);
}

TEST_F(BreakLists, ComskipFrameListMarksItsFrames) {
  // 25 frames a second, one record a frame.
  const std::vector<entry> entries = frames_at_25(100);
  const std::vector<entry> expected = frames_at_25(100, tenth_to_twentieth);
  // The header gives the rate as hundredths of a frame per second, so 2500 is 25. Frames 10 to 20
  // are counted from 1 and stand for records 9 to 19 counted from 0, at 0.36 to 0.76 s. The pair
  // 99 and 100 ends at the frame count in the header and is the closing entry.
  const std::string list = put("rec.txt",
                               "FILE PROCESSING COMPLETE    100 FRAMES AT  "
                               "2500\r\n-------------------\r\n10\t20\r\n99\t100\r\n");
  const run_result r = run_program(k_program, {"--edl", list}, with_stdin(index_of(entries)));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "*** NOTE: " + list +
                       ":4: skipped the closing entry at the last frame, which is not a break\n");
  EXPECT_EQ(r.out, index_of(expected));
}

TEST_F(BreakLists, ComskipFrameListWithFpsMustAgreeWithItsHeader) {
  const std::vector<entry> entries = frames_at_25(100);
  const std::string list =
      put("rec.txt", "FILE PROCESSING COMPLETE 100 FRAMES AT 2500\n---\n10 20\n");
  // Rates are compared by value, not as text: 25/1 agrees with the header's 2500. The result must
  // then be the same as without --fps.
  const run_result agreed =
      run_program(k_program, {"--fps", "25/1", "--edl", list}, with_stdin(index_of(entries)));
  EXPECT_EQ(agreed.status, 0);
  EXPECT_EQ(agreed.err, "");
  const run_result plain = run_program(k_program, {"--edl", list}, with_stdin(index_of(entries)));
  EXPECT_EQ(agreed.out, plain.out);
  // The index is named here rather than piped, so that the test can check that the refused run
  // left it untouched on disk.
  const std::string rec = put("rec.idx", index_of(entries));
  const run_result refused = run_program(k_program, {"--fps", "29.97", "--edl", list, rec});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(
      refused.err,
      fatal_error(list + ":1: the list's frame rate of 25 frames per second disagrees with --fps "
                         "29.97"));
  EXPECT_EQ(read_file(rec), index_of(entries));
}

// A first line of an H:MM:SS time and a #FRAME is an EDL line, not a VDR
// mark with a comment: 10 s to frame 500 and 60 s to frame 1600 at 25.
TEST_F(BreakLists, AnEdlOfMarkShapedTimesAndFramesIsReadAsAnEdl) {
  const std::string a = put("a.idx", index_of(frames_at_25(10001)));
  struct mixed_case {
    std::string list;
    std::string out;
  };
  const mixed_case cases[] = {
      {"0:00:10 #500 3\n0:01:00 #1600 3\n", "10\t20\t3\n60\t64\t3\n## 352 records would change\n"},
      {"0:00:01 #50 3\n", "1\t2\t3\n## 26 records would change\n"},
  };
  for (const mixed_case& c : cases) {
    SCOPED_TRACE(c.list);
    const std::string list = put("mix.edl", c.list);
    const run_result r = run_program(k_program, {"--dry-run", "--edl", list, "--fps", "25", a});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(BreakLists, FrameListWithoutItsHeaderIsReadWhenForcedWithARate) {
  const std::vector<entry> entries = frames_at_25(100);
  const std::vector<entry> expected = frames_at_25(100, tenth_to_twentieth);
  const std::string list = put("rec.txt", "10\t20\n");
  // Two bare numbers don't tell their format, and frame numbers mean nothing without a rate, so
  // both options are needed. Together they give the same frames as the list with a header.
  const run_result r = run_program(k_program, {"--edl-format=comskip", "--fps=25", "--edl", list},
                                   with_stdin(index_of(entries)));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, index_of(expected));
  const std::string rec = put("rec.idx", index_of(entries));
  const run_result no_rate = run_program(k_program, {"--edl-format=comskip", "--edl", list, rec});
  EXPECT_EQ(no_rate.status, 1);
  EXPECT_EQ(
      no_rate.err,
      fatal_error(list + ":1: a frame list without its FILE PROCESSING COMPLETE line needs --fps"));
  EXPECT_EQ(read_file(rec), index_of(entries));
}

// --list=comskip of a marked index, applied to the same index without
// marks, marks it again byte for byte: breaks at the first and the last
// record and a run of one record included, at 25 and 50 frames per second,
// one record a frame, where each frame's time is a whole nanosecond.
TEST_F(BreakLists, ComskipListingReadsBackToTheSameRecords) {
  struct rate_case {
    const char* fps;
    std::int64_t numerator;
    std::int64_t denominator;
  };
  for (const rate_case& rate : {rate_case{"25", 25, 1}, rate_case{"50/1", 50, 1}}) {
    SCOPED_TRACE(rate.fps);
    std::vector<entry> marked;
    std::vector<entry> plain;
    for (std::int64_t f = 0; f < 3000; ++f) {
      // Divides rounding up. At these two rates the division is exact, so the rounding has no
      // effect: frame 3 at 25 per second gives (3000000000 + 24) / 25 = 120000000 ns.
      const std::int64_t offset =
          (f * rate.denominator * 1000000000 + rate.numerator - 1) / rate.numerator;
      // Four runs: 0 to 4 at the very start, 1000 to 1500, the single frame 2000, and 2998 to 2999
      // at the very end.
      const bool in = f <= 4 || (f >= 1000 && f <= 1500) || f == 2000 || f >= 2998;
      marked.push_back({static_cast<std::uint8_t>(in ? 1 : 0), offset});
      plain.push_back({0, offset});
    }
    const std::string a = put("a.idx", index_of(marked));
    const run_result listed = run_program(k_program, {"--list=comskip", "--fps", rate.fps, a});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err, "");
    // The 47 characters are the first line up to the rate. It states the number of records as the
    // frame count and 25 or 50 frames per second times a hundred, which is why the list can be
    // read back below without --fps.
    EXPECT_EQ(listed.out.substr(0, 47), "FILE PROCESSING COMPLETE   3000 FRAMES AT  " +
                                            std::string(rate.numerator == 25 ? "2500" : "5000"));
    const std::string b = put("b.idx", index_of(plain));
    const run_result read = run_program(k_program, {"--edl", "-", b}, with_stdin(listed.out));
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.err,
              "*** NOTE: (standard input):7: skipped the closing entry at the last "
              "frame, which is not a break\n");
    // Compared as a truth value, so that a failure prints the listing and not the bytes of 3000
    // records.
    EXPECT_TRUE(read_file(b) == index_of(marked)) << listed.out;
  }
}

// --list=comskip at a rate whose hundredths its header cuts (24000/1001 to
// 2397, 12.499 to 1249) is read back at the same --fps: a header agrees
// with the rate it is written for as with the one the rate rounds to.
// Three records a frame apart, the second marked, come back as they were
// wherever the header keeps the rate; 12.499 is listed at its header's
// 12.49, and the break may gain a record at its edge.
TEST_F(BreakLists, ComskipListingAtAnyRateIsReadBackAtThatRate) {
  struct rate_case {
    const char* fps;
    std::int64_t numerator;
    std::int64_t denominator;
    bool same_records;
  };
  const rate_case cases[] = {
      {"25", 25, 1, true},
      {"29.97", 2997, 100, true},
      {"30000/1001", 30000, 1001, true},
      {"24000/1001", 24000, 1001, true},
      {"23.976", 23976, 1000, true},
      {"12.499", 12499, 1000, false},
      {"59.94", 5994, 100, true},
      {"60000/1001", 60000, 1001, true},
      {"50", 50, 1, true},
  };
  for (const rate_case& c : cases) {
    SCOPED_TRACE(c.fps);
    std::vector<entry> entries;
    for (std::int64_t f = 0; f < 3; ++f) {
      const std::int64_t offset = (f * c.denominator * 1000000000 + c.numerator - 1) / c.numerator;
      entries.push_back({static_cast<std::uint8_t>(f == 1 ? 1 : 0), offset});
    }
    const std::string rec = put("c.idx", index_of(entries));
    const run_result listed = run_program(k_program, {"--list=comskip", "--fps", c.fps, rec});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const run_result read = run_program(k_program, {"--replace", "--edl", "-", "--fps", c.fps, rec},
                                        with_stdin(listed.out));
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.err,
              "*** NOTE: (standard input):4: skipped the closing entry at the last frame, which is "
              "not a break\n");
    EXPECT_EQ(read.out, "");
    if (c.same_records) {
      EXPECT_TRUE(read_file(rec) == index_of(entries)) << listed.out;
    }
  }
}

// The lists that count frames need the rate; a listing never needs it
// otherwise but may be given it.
TEST_F(BreakLists, FrameListingsNeedTheRateAndOthersTakeIt) {
  const std::string in = put("in.idx", index_of({{0, 0}, {1, 40000000}, {0, 80000000}}));
  const run_result vdr = run_program(k_program, {"--list=vdr", "--fps=25", in});
  EXPECT_EQ(vdr.status, 0);
  // The last two digits are frames counted from 0, not hundredths of a second: 0.04 s at 25 frames
  // per second is frame 1. Such a time can't be written without the rate.
  EXPECT_EQ(vdr.out, "0:00:00.01 start\n0:00:00.01 end\n");
  const run_result chapters = run_program(k_program, {"--list=chapters", in});
  EXPECT_EQ(chapters.status, 0);
  // The marked record is at 40 ms, and its break is given an end 1 ms later, so that a break of
  // one record doesn't start and end at the same time.
  EXPECT_EQ(chapters.out,
            "CHAPTER01=00:00:00.040\nCHAPTER01NAME=Commercial starts\n"
            "CHAPTER02=00:00:00.041\nCHAPTER02NAME=Commercial ends\n");
  const run_result edl = run_program(k_program, {"--list", "--fps=25", in});
  EXPECT_EQ(edl.status, 0);
  EXPECT_EQ(edl.out, "0.04\t0.04\t3\n");
}

// The listings that give times print the same with --fps as without it.
TEST_F(BreakLists, TimeListingsIgnoreTheRate) {
  const std::string in = put("in.idx", index_of({{0, 0}, {1, 40000000}, {0, 80000000}}));
  for (const char* form : {"--list", "--list=edl", "--list=ffmetadata", "--list=chapters"}) {
    SCOPED_TRACE(form);
    const run_result plain = run_program(k_program, {form, in});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The rate is deliberately not that of the records, which are 40 ms apart, so that a listing
    // that rounded its times to frames of 29.97 per second would be likely to show it.
    const run_result rated = run_program(k_program, {form, "--fps=29.97", in});
    EXPECT_EQ(rated.status, 0);
    EXPECT_EQ(rated.err, "");
    EXPECT_EQ(rated.out, plain.out);
  }
}

// --list=vdr read back by --edl at the same --fps marks the same records:
// breaks at the first and the last record, a run of one record, a break
// across a whole second and one past an hour, one record a frame.
TEST_F(BreakLists, VdrListingReadsBackToTheSameRecords) {
  for (const std::int64_t rate : {25, 50}) {
    SCOPED_TRACE(rate);
    std::vector<entry> marked;
    std::vector<entry> plain;
    const std::int64_t frame = 1000000000 / rate;
    for (std::int64_t f = 0; f < 4000; ++f) {
      // The last 500 records an hour on.
      const std::int64_t offset = f * frame + (f >= 3500 ? 3600 * std::int64_t{1000000000} : 0);
      const bool in =
          f <= 4 || (f >= 1000 && f <= 1500) || f == 2000 || (f >= 3400 && f <= 3600) || f >= 3998;
      marked.push_back({static_cast<std::uint8_t>(in ? 1 : 0), offset});
      plain.push_back({0, offset});
    }
    const std::string fps = "--fps=" + std::to_string(rate);
    const std::string a = put("a.idx", index_of(marked));
    const run_result listed = run_program(k_program, {"--list=vdr", fps, a});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Four frames past 0 at either rate.
    EXPECT_EQ(listed.out.substr(0, 32), "0:00:00.00 start\n0:00:00.04 end\n");
    const std::string b = put("b.idx", index_of(plain));
    // The rate must be given again on the way back, because the text of this format doesn't hold
    // it; another rate would turn the frame digits into other times.
    const run_result read = run_program(k_program, {"--edl", "-", fps, b}, with_stdin(listed.out));
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.err, "");
    EXPECT_TRUE(read_file(b) == index_of(marked)) << listed.out;
  }
}

// --list=chapters read back by --edl marks the same records, each record
// on a whole millisecond, a break of one record included.
TEST_F(BreakLists, ChaptersListingReadsBackToTheSameRecords) {
  // The callback captures nothing, which is what lets it be passed as a plain function pointer. At
  // 40 ms a frame, each record falls on a whole millisecond, the finest step this format can
  // write, so the times survive being written and read.
  const std::vector<entry> marked = frames_at_25(3000, [](std::int64_t f) {
    return f <= 4 || (f >= 1000 && f <= 1500) || f == 2000 || f >= 2998;
  });
  const std::vector<entry> plain = frames_at_25(3000);
  const std::string a = put("a.idx", index_of(marked));
  const run_result listed = run_program(k_program, {"--list=chapters", a});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const std::string b = put("b.idx", index_of(plain));
  const run_result read = run_program(k_program, {"--edl", "-", b}, with_stdin(listed.out));
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.err, "");
  EXPECT_TRUE(read_file(b) == index_of(marked)) << listed.out;
}

// Two runs within one frame (VDR) or one millisecond (chapters) are one
// break, which --edl takes back; it then holds the records between them
// too, coarser than the records. Runs where time went back are listed in
// time order.
TEST_F(BreakLists, FrameAndMillisecondListingsAreReadBack) {
  struct unit_case {
    const char* form;
    std::int64_t step;  // between records 1 to 4
    std::string listing;
  };
  const unit_case cases[] = {
      {"--list=vdr", 10000000, "0:00:00.00 start\n0:00:00.01 end\n"},
      {"--list=chapters", 100000,
       "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Commercial starts\n"
       "CHAPTER02=00:00:00.001\nCHAPTER02NAME=Commercial ends\n"},
  };
  for (const unit_case& c : cases) {
    SCOPED_TRACE(c.form);
    const std::vector<entry> marked = {
        {0, 0}, {1, c.step}, {0, 2 * c.step}, {1, 3 * c.step}, {0, 1000000000}};
    const std::string in = put("in.idx", index_of(marked));
    const run_result listed = run_program(k_program, {c.form, "--fps", "25", in});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.out, c.listing);
    const run_result read = run_program(k_program, {"--edl", "-", "--fps", "25", "--replace", in},
                                        with_stdin(listed.out));
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.err, "");
    EXPECT_EQ(read_file(in),
              index_of({{1, 0}, {1, c.step}, {1, 2 * c.step}, {1, 3 * c.step}, {0, 1000000000}}));
  }
  const std::int64_t s = 1000000000;
  const std::string back =
      put("back.idx", index_of({{0, 0}, {1, 10 * s}, {1, 5 * s}, {0, 20 * s}}));
  const run_result vdr = run_program(k_program, {"--list=vdr", "--fps", "25", back});
  EXPECT_EQ(vdr.status, 0);
  EXPECT_EQ(vdr.out, "0:00:05.00 start\n0:00:05.00 end\n0:00:10.00 start\n0:00:10.00 end\n");
  EXPECT_EQ(vdr.err, "*** NOTE: " + back +
                         ": times go backwards at record 3; breaks are listed run by run\n");
  const run_result read =
      run_program(k_program, {"--edl", "-", "--fps", "25", back}, with_stdin(vdr.out));
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.err, "");
}

// Times before record 1's: the EDL keeps them; the other forms leave out a
// break that ends before 0, with a note, and start one that begins before
// 0 at 0, so that --edl takes each listing back.
TEST_F(BreakLists, ListingsWithoutNegativeTimesLeaveOutBreaksBeforeRecordOne) {
  const std::int64_t ms = 1000000;
  const std::string in = put("early.idx", index_of({{0, 0},
                                                    {1, -2000 * ms},
                                                    {1, -1500 * ms},
                                                    {0, 1000 * ms},
                                                    {1, -500 * ms},
                                                    {1, 500 * ms},
                                                    {0, 2000 * ms}}));
  const std::string note =
      "*** NOTE: " + in + ": left out 1 break that ends before the first record's time\n";
  struct form_case {
    const char* form;
    std::string out;
    std::string err;
    std::string read_err;  // of --edl reading it back
  };
  const form_case cases[] = {
      {"--list", "-2\t-1.5\t3\n-0.5\t0.5\t3\n", "", ""},
      {"--list=ffmetadata",
       ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000000000\nSTART=0\nEND=500000000\n"
       "title=Commercial\n[CHAPTER]\nTIMEBASE=1/1000000000\nSTART=500000000\n"
       "END=2000000000\ntitle=Show\n",
       note, ""},
      {"--list=comskip",
       "FILE PROCESSING COMPLETE     51 FRAMES AT  2500\n-------------------\n1\t14\n50\t51\n",
       note,
       "*** NOTE: (standard input):4: skipped the closing entry at the last frame, which is not "
       "a break\n"},
      {"--list=vdr", "0:00:00.00 start\n0:00:00.13 end\n", note, ""},
      {"--list=chapters",
       "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Commercial starts\n"
       "CHAPTER02=00:00:00.500\nCHAPTER02NAME=Commercial ends\n",
       note, ""},
  };
  for (const form_case& c : cases) {
    SCOPED_TRACE(c.form);
    const run_result listed = run_program(k_program, {c.form, "--fps", "25", in});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, c.out);
    EXPECT_EQ(listed.err, c.err);
    const run_result read =
        run_program(k_program, {"--edl", "-", "--fps", "25", "-i", in, "-o", file("out.idx")},
                    with_stdin(listed.out));
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.err, c.read_err);
  }
}

TEST_F(BreakLists, BadListNeverTouchesTheIndex) {
  const edl_sample s;
  // The bad line is the seventh, counting the blank line and the comment. The breaks before it are
  // valid, and several would mark records, so an unchanged index shows that the list is read to
  // its end before any of it is applied.
  const std::string bad = put("breaks.edl", "10 20 3\n\n## c\n1 2 3\n5 6 3\n7 8 3\n30 12.5 3\n");
  const std::string rec = put("rec.idx", s.input);
  const std::string keep = put("keep.idx", "precious records");
  const std::string message = fatal_error(bad + ":7: end 12.5 is before start 30");
  // Covers an index edited in place, and an output named before the list, both with -i and as a
  // filter: an output that exists must keep its bytes. The last case names its output after the
  // list.
  for (const std::vector<std::string>& args : {std::vector<std::string>{rec, "--edl", bad},
                                               {"-o", keep, "--edl", bad, "-i", rec},
                                               {"-o", keep, "--edl", bad},
                                               {"--edl", bad, "-o", file("new.idx")}}) {
    SCOPED_TRACE(args.front());
    const run_result r = run_program(k_program, args, with_stdin(s.input));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, message);
  }
  EXPECT_EQ(read_file(rec), s.input);
  EXPECT_EQ(read_file(keep), "precious records");
  // The list is read when --edl is met: an -o after it is never opened.
  struct stat st;
  // A stat that succeeds would mean that the output had been created.
  EXPECT_NE(stat(file("new.idx").c_str(), &st), 0);
}

bool exists(const std::string& path) {
  struct stat st;
  // Looks at the name itself and doesn't follow a link, so a dangling link also counts as
  // existing.
  return lstat(path.c_str(), &st) == 0;
}

// With an option that has no letter, an -o file is created only once every
// check has passed; the first failing check in option order is reported.
TEST_F(BreakLists, FailedRunWithAnOptionOfItsOwnCreatesNoOutput) {
  const edl_sample s;
  const std::string list = put("l.edl", "5.5 8 3\n15 16.25 3\n");
  const std::string bad = put("bad.edl", "1 2 3\n30 12.5 3\n");
  const std::string in = put("in.idx", s.input);
  const std::string out = file("new.idx");
  const std::string list_only =
      "--list changes nothing: it takes no -s, -e, -r, -o, --edl, --replace or --dry-run";
  struct refused_case {
    std::vector<std::string> args;
    std::string error;
  };
  const refused_case cases[] = {
      {{"-i", in, "-o", out, "--list"}, long_usage_error(list_only)},
      {{"-o", out, "-i", in, "--edl", bad}, fatal_error(bad + ":2: end 12.5 is before start 30")},
      {{"-o", out, "--edl", list, "-i", file("missing")},
       fatal_error("Couldn't open " + file("missing") + ": No such file or directory")},
      {{"-o", out, "--edl", list, "-s", "1"},
       long_usage_error("--edl takes the place of -s and -e: use one or the other")},
      {{"-o", out, "--edl", list, in},
       long_usage_error("If you use -i or -o, use both or std{in,out}")},
      {{"-o", out, "--edl", "-"},
       long_usage_error(
           "--edl - reads the list from standard input: name the index with -i or as the file")},
      {{"-o", out, "--replace", "-s", "1", "-e", "2"}, long_usage_error("--replace needs --edl")},
      {{"-o", out, "-o", file("other.idx"), "--edl", list},
       long_usage_error("Can only specify output once")},
      {{"-o", out, "-i", in, "--edl", list, "-z"},
       k_program + ": invalid option -- 'z'\n" + k_try_help},
  };
  for (const refused_case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const run_result r = run_program(k_program, c.args, with_stdin(s.input));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.error);
    EXPECT_FALSE(exists(out));
    EXPECT_FALSE(exists(file("other.idx")));
  }
  // --help and --version run no pass, and create nothing either.
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    EXPECT_EQ(run_program(k_program, {"-o", out, option}).status, 0);
    EXPECT_FALSE(exists(out));
  }
  // Once every check has passed, the file is created and written.
  const run_result r = run_program(k_program, {"-o", out, "--edl", list, "-i", in});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(out), s.marked);
}

// A list named as the index, however named, would have its own bytes
// rewritten as records: refused before anything is written.
TEST_F(BreakLists, ListThatIsTheIndexFileIsRefused) {
  // A valid break list, so that the refusal can't come from its contents.
  const std::string list_bytes = "1017.39 1020 3\n";
  const std::string list = put("rec.edl", list_bytes);
  const std::string in = put("in.idx", edl_sample().input);
  const std::string alias = file("alias.edl");
  // A second name for the same file. A check that compared paths as text would let it through.
  ASSERT_EQ(symlink(list.c_str(), alias.c_str()), 0);
  struct refused_case {
    const char* name;
    std::vector<std::string> args;
    bool list_on_stdin;
  };
  const refused_case cases[] = {
      {"operand, --replace", {"--replace", "--edl", list, list}, false},
      {"operand after -r", {"--edl", list, "-r", list}, false},
      {"operand through a symlink", {"--edl", list, alias}, false},
      {"list from standard input, operand /dev/stdin", {"--edl", "-", "/dev/stdin"}, true},
      {"-i", {"-i", list, "-o", file("out.idx"), "--edl", list}, false},
      {"-o", {"-i", in, "-o", alias, "--edl", list}, false},
      {"index on standard input", {"--edl", list}, true},
      {"dry run", {"--dry-run", "--edl", list, list}, false},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.name);
    run_options options;
    // Standard input is the list file itself here, not a pipe with the same bytes. That makes the
    // index and the list one file even though no path is repeated, and the check has to notice it.
    if (c.list_on_stdin) options.stdin_path = list;
    const run_result r = run_program(k_program, c.args, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, fatal_error("The break list is the index file"));
    // Checked in each case, because a run that treated the list as an index could already have
    // changed it in place or emptied it as an output.
    EXPECT_EQ(read_file(list), list_bytes);
    EXPECT_EQ(read_file(in), edl_sample().input);
  }
  // A copy of the list is another file, and marks the index as usual.
  const std::string copy = put("copy.edl", list_bytes);
  EXPECT_EQ(run_program(k_program, {"--edl", copy, in}).status, 0);
}

// A list with no line feed in sight, /dev/zero among them, is refused once
// its first line passes the limit, and nothing is touched.
// A Comskip frame list without its header is refused by name and line,
// before anything is written; an EDL of mutes and scene markers alone is
// still a list of no breaks, with its note.
TEST_F(BreakLists, FrameListWithoutItsHeaderIsRefused) {
  const edl_sample s;
  const std::string rec = put("rec.idx", s.input);
  const std::string keep = put("keep.idx", "precious records");
  const std::string headless = put("rec.txt", "\n3013\t4612\n7622\t7623\n");
  const std::string why =
      ": not a break list (a Comskip frame list needs its \"FILE PROCESSING COMPLETE\" line)";
  // An index edited in place, an output that already exists and a dry run are all refused with the
  // same message.
  for (const std::vector<std::string>& args : {std::vector<std::string>{rec, "--edl", headless},
                                               {"--edl", headless, "-o", keep},
                                               {rec, "--edl", headless, "--dry-run"}}) {
    SCOPED_TRACE(args.back());
    const run_result r = run_program(k_program, args, with_stdin(s.input));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, fatal_error(headless + ":2" + why));
  }
  const run_result piped = run_program(k_program, {"--edl", "-", rec}, with_stdin("5 6\n"));
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.err, fatal_error("(standard input):1" + why));
  EXPECT_EQ(read_file(rec), s.input);
  EXPECT_EQ(read_file(keep), "precious records");

  // Unlike the lists above, this one has lines with a third field, so it is taken as an EDL and
  // its line of two fields is skipped with the others. None of the three is a break, so the index
  // stays as it is.
  const std::string markers = put("markers.edl", "5 6 2\n7 8 1\n9 10\n");
  const run_result accepted = run_program(k_program, {rec, "--edl", markers});
  EXPECT_EQ(accepted.status, 0);
  EXPECT_EQ(accepted.err,
            "*** NOTE: " + markers +
                ": skipped 3 lines that are not breaks (mute, scene marker or two fields)\n");
  EXPECT_EQ(read_file(rec), s.input);
}

TEST_F(BreakLists, EndlessLineIsRefusedAtTheLimit) {
  const std::string input = index_of({{0, 0}, {0, 1000000000}});
  const std::string rec = put("rec.idx", input);
  run_options limited = with_stdin("");
  // /dev/zero has neither a line feed nor an end, so a reader that gathered a whole line before
  // checking its length would go on reading. The time limit bounds such a run.
  limited.time_limit = 10;
  const run_result zero = run_program(k_program, {"--edl", "/dev/zero", rec}, limited);
  EXPECT_EQ(zero.status, 1);
  EXPECT_EQ(zero.out, "");
  EXPECT_EQ(zero.err, fatal_error("/dev/zero:1: line is longer than 4096 bytes"));
  EXPECT_EQ(read_file(rec), input);
  // The first line is valid and the second has 1048576 digits. This shows that the limit holds for
  // later lines too, that the message counts lines properly, and that the good first line isn't
  // applied.
  run_options piped = with_stdin("5 6 3\n" + std::string(1 << 20, '1'));
  piped.time_limit = 10;
  const run_result long_line = run_program(k_program, {"--edl", "-", rec}, piped);
  EXPECT_EQ(long_line.status, 1);
  EXPECT_EQ(long_line.err, fatal_error("(standard input):2: line is longer than 4096 bytes"));
  EXPECT_EQ(read_file(rec), input);
}

TEST_F(BreakLists, EndlessContinuedValueIsRefusedAtTheLimit) {
  const std::string input = index_of({{0, 0}, {0, 1000000000}});
  const std::string rec = put("rec.idx", input);
  // Line 3 of 7 bytes, then lines of 2 that each add 3 with their line
  // feed: line 1,367 takes the value past 4,096 bytes.
  std::string list = ";FFMETADATA1\n[CHAPTER]\ntitle=\\\n";
  for (int i = 0; i < (1 << 20); ++i) list += "x\\\n";
  run_options piped = with_stdin(list);
  piped.time_limit = 10;
  const run_result r = run_program(k_program, {"--edl", "-", rec}, piped);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, fatal_error("(standard input):1367: line is longer than 4096 bytes"));
  EXPECT_EQ(read_file(rec), input);
}

TEST_F(BreakLists, EdlKeepsAFragmentAndReportsWriteErrors) {
  const edl_sample s;
  const std::string list = put("l.edl", "5.5 8 3\n15 16.25 3\n");
  // The four extra bytes are no record but may not be lost: a filter copies them after the last
  // record. Run in place, the program leaves them where they are, and the warning is worded to
  // match.
  const run_result r = run_program(k_program, {"--edl", list}, with_stdin(s.input + "frag"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, s.marked + "frag");
  EXPECT_EQ(r.err, "*** WARNING: input ends with a partial record of 4 bytes; copied unchanged\n");
  const std::string rec = put("rec.idx", s.input + "frag");
  const run_result in_place = run_program(k_program, {"--edl", list, rec});
  EXPECT_EQ(in_place.err,
            "*** WARNING: input ends with a partial record of 4 bytes; left unchanged\n");
  EXPECT_EQ(read_file(rec), s.marked + "frag");
  const run_result full =
      run_program(k_program, {"--edl", list, "-o", "/dev/full"}, with_stdin(s.input));
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, fatal_error("Couldn't write output: No space left on device"));
}

// Sets a file's times far in the past, so that any write would show.
void age(const std::string& path) {
  // The first time is for access and the second for modification, both in seconds and nanoseconds
  // since 1970. A failed assertion leaves just this helper, so the test that called it goes on.
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::int64_t modified(const std::string& path) {
  struct stat st;
  // The -1 doubles as the answer for a path that doesn't exist, which the dry-run test uses to
  // show that never.idx was not created.
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

TEST_F(BreakLists, DryRunWritesNothingAndTellsWhatWouldChange) {
  const edl_sample s;
  const std::string list = put("breaks.edl", "5.5 8 3\n15 16.25 3\n");
  const std::string rec = put("rec.idx", s.input + "xy");
  const std::string keep = put("keep.idx", "precious records");
  age(rec);
  age(keep);
  // The breaks are listed by the times of the records they would mark, 6 to 8 and 15 to 16, not by
  // the list's own 5.5 and 16.25. Three records and two make the 5 that would change.
  const std::string report = "6\t8\t3\n15\t16\t3\n## 5 records would change\n";
  struct dry_case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  const std::string fragment =
      "*** WARNING: input ends with a partial record of 2 bytes; ignored\n";
  // Bit 0x40 is set on all 21 records. Setting it at 7 s therefore changes nothing, while the
  // listing for that mask runs from 0 to 20. With --replace the five listed records keep it and
  // the other 16 would lose it. Plain -r finds no marks to clear, so it lists none.
  const dry_case cases[] = {
      {{rec, "--edl", list, "--dry-run"}, report, fragment},
      {{"--dry-run", "-i", rec, "-o", keep, "--edl", list}, report, fragment},
      {{"-o", file("never.idx"), "-i", rec, "--edl", list, "--dry"}, report, fragment},
      {{"-o", rec, "-i", rec, "--edl", list, "--dry-run"}, report, fragment},
      {{rec, "-s", "6", "-e", "8", "--dry-run"}, "6\t8\t3\n## 3 records would change\n", fragment},
      {{rec, "-r", "--dry-run"}, "## 0 records would change\n", fragment},
      {{rec, "-s", "7", "-e", "7", "--dry-run", "-f", "0x40"},
       "0\t20\t3\n## 0 records would change\n",
       fragment},
      {{rec, "--replace", "--edl", list, "--dry-run", "-f", "0x40"},
       "6\t8\t3\n15\t16\t3\n## 16 records would change\n",
       fragment},
  };
  for (const dry_case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const run_result r = run_program(k_program, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(rec), s.input + "xy");
    EXPECT_EQ(read_file(keep), "precious records");
    // The bytes alone can't show that a file was rewritten with the same contents. The old
    // modification time does, because any write would have moved it. The value is the one that age
    // sets, in nanoseconds.
    EXPECT_EQ(modified(rec), 1000000000ll * 1000000000);
    EXPECT_EQ(modified(keep), 1000000000ll * 1000000000);
    EXPECT_EQ(modified(file("never.idx")), -1);
  }
  // A filter under --dry-run prints the report in place of the records.
  const run_result filter =
      run_program(k_program, {"--dry-run", "-s", "6", "-e", "6"}, with_stdin(s.input));
  // A single record is reported as "1 record", without the plural.
  EXPECT_EQ(filter.out, "6\t6\t3\n## 1 record would change\n");
}

TEST_F(BreakLists, DryRunRefusesAWriteProtectedFileAsTheRealRunDoes) {
  const std::string rec = put("ro.idx", index_of({{0, 0}}));
  ASSERT_EQ(chmod(rec.c_str(), 0444), 0);
  if (access(rec.c_str(), W_OK) == 0) GTEST_SKIP() << "file permissions do not bind this user";
  const run_result real = run_program(k_program, {rec, "-r"});
  EXPECT_EQ(real.status, 1);
  EXPECT_EQ(real.err, fatal_error("Couldn't open file to write"));
  // A long option names the file and the reason.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{rec, "--remove"}, {rec, "-r", "--dry-run"}}) {
    SCOPED_TRACE(args.back());
    const run_result r = run_program(k_program, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, fatal_error("Couldn't open " + rec + ": Permission denied"));
  }
}

// The names in a folder.
std::size_t entries_in(const std::string& folder) {
  std::size_t count = 0;
  // Counts the names directly in the folder, links and subfolders included, without going into
  // subfolders. The loop variable is unused, since just the number matters.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// Each -o the real run refuses, the dry run refuses with the same message
// and status, and each it takes, the dry run takes without creating it.
TEST_F(BreakLists, DryRunOutputRefusesExactlyWhatTheRealRunRefuses) {
  struct output_case {
    const char* name;
    std::string output;  // relative to the case's own folder
    void (*prepare)(const temp_dir& dir);
  };
  const output_case cases[] = {
      {"empty name", "", [](const temp_dir&) {}},
      {"new file", "new.idx", [](const temp_dir&) {}},
      {"existing file", "old.idx",
       [](const temp_dir& d) { write_file(d.file("old.idx"), "precious records"); }},
      {"a folder", "sub", [](const temp_dir& d) { mkdir(d.file("sub").c_str(), 0755); }},
      {"missing folder", "no/such/x", [](const temp_dir&) {}},
      {"a file as folder", "old.idx/x",
       [](const temp_dir& d) { write_file(d.file("old.idx"), ""); }},
      {"trailing slash", "new/", [](const temp_dir&) {}},
      {"dangling link into a missing folder", "link",
       [](const temp_dir& d) { symlink("missing/x", d.file("link").c_str()); }},
      {"dangling link into the folder", "link",
       [](const temp_dir& d) { symlink("target.idx", d.file("link").c_str()); }},
      {"chain of dangling links", "link",
       [](const temp_dir& d) {
         mkdir(d.file("sub").c_str(), 0755);
         symlink("sub/next", d.file("link").c_str());
         symlink("../sub/x.idx", d.file("sub/next").c_str());
       }},
      {"absolute dangling link", "link",
       [](const temp_dir& d) {
         symlink("/nonexistent-folder-of-this-test/x", d.file("link").c_str());
       }},
      {"loop of links", "a",
       [](const temp_dir& d) {
         symlink("b", d.file("a").c_str());
         symlink("a", d.file("b").c_str());
       }},
  };
  for (const output_case& c : cases) {
    SCOPED_TRACE(c.name);
    const temp_dir dir;
    c.prepare(dir);
    run_options options = with_stdin(index_of({{1, 0}}));
    options.directory = dir.path();
    options.time_limit = 5;
    const std::size_t before = entries_in(dir.path());
    const run_result dry = run_program(k_program, {"--dry-run", "-r", "-o", c.output}, options);
    EXPECT_EQ(entries_in(dir.path()), before);
    // --remove, which has a letter, creates -o where it stands, as -r does,
    // and its messages name the file as the dry run's do.
    const run_result real = run_program(k_program, {"--remove", "-o", c.output}, options);
    EXPECT_EQ(dry.status, real.status);
    EXPECT_EQ(dry.err, real.err);
    EXPECT_EQ(dry.out, real.status == 0 ? "## 1 record would change\n" : "");
  }
}

// Nothing is written, so nothing waits for a FIFO's reader to come.
TEST_F(BreakLists, DryRunOutputNeverWaitsOnAFifo) {
  ASSERT_EQ(mkfifo(file("pipe").c_str(), 0600), 0);
  run_options options = with_stdin(index_of({{1, 0}}));
  // Opening a FIFO for writing normally blocks until something opens it for reading, and nothing
  // does here, so a dry run that opened its output that way would run into this limit.
  options.time_limit = 5;
  const run_result r = run_program(k_program, {"--dry-run", "-r", "-o", file("pipe")}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "## 1 record would change\n");
}

// From a list with fractional times to a marked index, to its listing, and
// from the listing back onto a cleared copy: the same bytes.
TEST_F(BreakLists, ListOfAMarkedIndexAppliedAgainGivesTheSameIndex) {
  const std::string original = index_of(frames(30000));  // about 1000 s
  // The second and third lines overlap: 5:00.5 to 5:10 is 300.5 to 310 s, inside 300.000000001 to
  // 330.7333. The last break ends long after the recording, which stops at about 1001 s. Most ends
  // fall between records, so the times in the listing will differ from those given here.
  const std::string list = put("detector.edl",
                               "100.1\t160.52\t3\n"
                               "300.000000001 330.7333 0\n"
                               "5:00.5 5:10 3\n"
                               "700.123456789\t760.9\t3\n"
                               "999.9 2000 3\n");
  const std::string rec = put("rec.idx", original);
  ASSERT_EQ(run_program(k_program, {rec, "--edl", list}).status, 0);
  const std::string marked = read_file(rec);
  // If nothing had been marked, the rest of the test would pass without showing anything.
  ASSERT_NE(marked, original);

  const run_result listed = run_program(k_program, {"--list", rec});
  ASSERT_EQ(listed.status, 0);
  // Five lines went in and four come out, because the two overlapping breaks mark one unbroken run
  // of records.
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 4);
  const std::string relisted = put("listed.edl", listed.out);

  const std::string copy = put("copy.idx", marked);
  // The original has no marks of its own, so clearing the whole copy must give back its exact
  // bytes, with 0x80 still on each entry. Applying the listing then starts from the same state as
  // the first run did.
  ASSERT_EQ(run_program(k_program, {copy, "-r"}).status, 0);
  ASSERT_EQ(read_file(copy), original);
  const run_result again = run_program(k_program, {copy, "--edl", relisted});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_TRUE(read_file(copy) == marked);
}

}  // namespace
