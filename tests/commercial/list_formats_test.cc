// Black-box tests of the break list formats that --edl reads: what each
// marks under its time rule, and that every bad list of each leaves every
// file byte for byte as it was, naming the list and the line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commercial/testing/index_testing.h"
#include "tests/commercial/commercial_testing.h"
#include "tests/support/run_program.h"

using namespace commercial;

namespace {

// Runs the program on small indexes built in memory and compares the files it leaves, byte for
// byte, with expected ones. index_marked builds both sides: the input from no spans or a few, and
// the expected output from the spans a list should cover, so expectations are written as times
// rather than record numbers. Two tests loop over tables of list texts, one of good lists and one
// of bad; the last feeds the program's own listing back to it. The cases of a table share one
// temporary directory and reuse file names, so each case has to write its inputs again before it
// runs the program.
const std::string k_program = COMMERCIAL_PATH;

// The time of record 1. Offsets in spans count nanoseconds from here, not from record 0, whose
// time is unrelated.
constexpr std::uint64_t k_t0 = 1700000000 * k_second;
// Records every 40 ms (a frame at 25 per second) for 200 s.
constexpr std::int64_t k_step = 40000000;
// The last record lies at 4999 * 40 ms = 199.96 s, so a span has to start at or before that to
// mark anything.
constexpr std::int64_t k_records = 5000;

using spans = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Record 0, then the records every k_step from record 1 on, flagged 0x80,
// plus 0x01 for those within a span.
std::string index_marked(const spans& marked) {
  // Record 0 has a time far from the others and already carries 0x01. It is the same in every
  // index built here, so a run that set, cleared or moved it would fail the comparison.
  std::string bytes = make_record(0x01, 5, 0x77);
  for (std::int64_t i = 0; i < k_records; ++i) {
    const std::int64_t offset = i * k_step;
    bool in = false;
    // Both ends count as inside, so a break that ends exactly on a record's time marks that
    // record. Overlapping spans would do no harm, as one match is enough.
    for (const auto& [first, last] : marked) in = in || (offset >= first && offset <= last);
    // The 0x80 bit is there to show that marking adds 0x01 and leaves the other flag bits alone.
    // The last argument wraps after 256 records; it makes neighbouring records differ, so that a
    // swapped or repeated one shows up.
    bytes += make_record(in ? 0x81 : 0x80, k_t0 + static_cast<std::uint64_t>(offset),
                         static_cast<std::uint8_t>(i));
  }
  return bytes;
}

// Nanoseconds in a millisecond, so that the tables can give span ends in milliseconds.
constexpr std::int64_t k_ms = 1000000;

class ListFormats : public ::testing::Test {
 protected:
  // Returns the full path so that a call can stand directly in an argument list. A name used by an
  // earlier case gets the new bytes.
  std::string put(const std::string& name, const std::string& bytes) const {
    write_file(dir_.file(name), bytes);
    return dir_.file(name);
  }
  // Gives the path alone and writes nothing, as needed for an output that the program itself has
  // to create.
  std::string file(const std::string& name) const { return dir_.file(name); }
  temp_dir dir_;
};

// One list that has to be accepted, with the index it should produce from unmarked records.
struct good_case {
  const char* label;
  const char* name;  // the list's file name
  std::string text;
  // Extra arguments placed after the list, such as the --fps that frame counts need.
  std::vector<std::string> options;
  // Offsets in nanoseconds from record 1, both ends included.
  spans marked;
};

TEST_F(ListFormats, EachFormatMarksTheRecordsItsTimesCover) {
  // The spans are the list's times worked out by hand. Frame 3012 at 25 per second is 120.48 s;
  // VideoReDo's 1203600000 units of 100 ns are 120.36 s; the VDR mark 0:03:07.10 is 187 s plus 10
  // frames of 40 ms, or 187.4 s. The simple chapter's 120.013 s falls between two records, so the
  // first one marked is at 120.04 s. Both spellings, "--fps 25" and "--fps=50/1", are covered.
  const good_case cases[] = {
      {"EDL frames at 25",
       "rec.edl",
       "#3012 #4686 3\n",
       {"--fps", "25"},
       {{120480 * k_ms, 187440 * k_ms}}},
      {"EDL frames at 50",
       "rec.edl",
       "#100\t#150\t0\n",
       {"--fps=50/1"},
       {{2000 * k_ms, 3000 * k_ms}}},
      {"FFmpeg metadata as Comskip writes it",
       "rec.ffmeta",
       ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/100\nSTART=0\nEND=12048\ntitle=Show Segment\n"
       "[CHAPTER]\nTIMEBASE=1/100\nSTART=12048\nEND=18744\ntitle=Commercial Segment\n",
       {},
       {{120480 * k_ms, 187440 * k_ms}}},
      {"VideoReDo 3 as Comskip writes it",
       "rec.Vprj",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<VideoReDoProject Version=\"3\">\n<CutList>\n"
       "<Cut><CutTimeStart>1203600000</CutTimeStart> <CutTimeEnd>1873200000</CutTimeEnd> </Cut>\n"
       "</CutList>\n<SceneList>\n"
       "<SceneMarker Sequence=\"0\" Timecode=\"0:02:00.32\">1203200000</SceneMarker>\n"
       "</SceneList>\n</VideoReDoProject>\n",
       {},
       {{120360 * k_ms, 187320 * k_ms}}},
      {"VideoReDo 2 as Comskip writes it",
       "rec.VPrj",
       "<Version>2\n<Filename>rec.ts\n<Cut>1203600000:1873200000\n<SceneMarker 0>1203200000\n",
       {},
       {{120360 * k_ms, 187320 * k_ms}}},
      {"BeyondTV by hand",
       "rec.chapters.xml",
       "<cutlist>\n<Region><start comment=\"0:02:00.48\">1204800000</start>"
       "<end comment=\"0:03:07.44\">1874400000</end></Region>\n</cutlist>\n",
       {},
       {{120480 * k_ms, 187440 * k_ms}}},
      {"VDR marks as Comskip writes them",
       "marks",
       "0:02:00.12 start\n0:03:07.10 end\n",
       {"--fps", "25"},
       {{120480 * k_ms, 187400 * k_ms}}},
      {"simple chapters as Comskip writes them",
       "rec.chapters.txt",
       "CHAPTER01=00:02:00.013\nCHAPTER01NAME=Commercial starts\nCHAPTER02=00:03:07.440\n"
       "CHAPTER02NAME=Commercial ends\n",
       {},
       {{120013 * k_ms, 187440 * k_ms}}},
  };
  const std::string input = index_marked({});
  for (const good_case& c : cases) {
    SCOPED_TRACE(c.label);
    // The list's path has to stay at args[1], because the expected note below is built from it.
    std::vector<std::string> args = {"--edl", put(c.name, c.text)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"-i", put("in.idx", input), "-o", file("out.idx")});
    const run_result r = run_program(k_program, args);
    EXPECT_EQ(r.status, 0);
    // Scene markers are counted in a note.
    const bool scene_marker = c.text.find("SceneMarker") != std::string::npos;
    // Apart from that note, standard error has to be empty. The note counts only the scene marker
    // line, not the XML lines around it.
    EXPECT_EQ(r.err, scene_marker ? "*** NOTE: " + args[1] +
                                        ": skipped 1 line that is not a break (mute, scene marker "
                                        "or two fields)\n"
                                  : "");
    // Comparing the whole file also catches a lost record, a changed time or a dropped 0x80 flag,
    // not just a wrong mark.
    EXPECT_EQ(read_file(file("out.idx")), index_marked(c.marked));
  }
}

// Joins count copies of text, and gives an empty string for a count of 0.
std::string repeated(const std::string& text, std::size_t count) {
  std::string all;
  for (std::size_t i = 0; i < count; ++i) all += text;
  return all;
}

// One list that has to be refused, with the exact end of the message.
struct bad_case {
  const char* label;
  const char* name;
  std::string text;
  std::vector<std::string> options;
  // Starts with ":LINE: " where a line is to blame, or with ": " alone where the whole list is, as
  // for byte offsets.
  std::string error;  // after the list's name
};

TEST_F(ListFormats, EveryBadListLeavesEveryFileAsItWas) {
  const bad_case cases[] = {
      {"FFmpeg metadata truncated",
       "rec.ffmeta",
       ";FFMETADATA1\n[CHAPTER]\nSTART=5\n",
       {},
       ":2: the chapter has no END"},
      {"FFmpeg metadata backwards",
       "rec.ffmeta",
       ";FFMETADATA1\n[CHAPTER]\nSTART=5\nEND=4\n",
       {},
       ":2: the chapter's END 4 is before its START 5"},
      {"FFmpeg metadata negative",
       "rec.ffmeta",
       ";FFMETADATA1\n[CHAPTER]\nSTART=-5\n",
       {},
       ":3: START -5 is negative"},
      {"FFmpeg metadata enormous",
       "rec.ffmeta",
       ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=3600/1\nSTART=0\nEND=9999999999999\n",
       {},
       ":2: the chapter's END 9999999999999 is too large"},
      {"FFmpeg metadata continued past the limit",
       "rec.ffmeta",
       ";FFMETADATA1\n[CHAPTER]\ntitle=\\\n" + repeated("\\\n", 3000),
       {},
       ":2048: line is longer than 4096 bytes"},
      {"FFmpeg metadata forced without its header",
       "rec.ffmeta",
       "[CHAPTER]\n",
       {"--edl-format=ffmetadata"},
       ":1: expected ;FFMETADATA1, found [CHAPTER]"},
      {"VideoReDo 3 truncated",
       "rec.Vprj",
       "<VideoReDoProject Version=\"3\">\n<Cut><CutTimeStart>1</CutTimeStart>\n<CutTimeEnd>2",
       {},
       ":3: the list ends before </CutTimeEnd>"},
      {"VideoReDo 3 wrong root",
       "rec.Vprj",
       "<?xml version=\"1.0\"?>\n<Project/>\n",
       {},
       ":2: not a break list (the root element <Project> is none of VideoReDoProject, Version or "
       "cutlist)"},
      {"a root of no format closed on the next line",
       "rec.xml",
       "<?xml version=\"1.0\"?>\n<Project>\n</Project>\n",
       {},
       ":2: not a break list (the root element <Project> is none of VideoReDoProject, Version or "
       "cutlist)"},
      {"VideoReDo 3 backwards",
       "rec.Vprj",
       "<VideoReDoProject Version=\"3\"><Cut><CutTimeStart>5</CutTimeStart><CutTimeEnd>4</"
       "CutTimeEnd></Cut></VideoReDoProject>",
       {},
       ":1: <CutTimeEnd> 4 is before <CutTimeStart> 5"},
      {"VideoReDo 3 markup inside a time",
       "rec.Vprj",
       "<VideoReDoProject Version=\"3\">\n<Cut><CutTimeStart><b>100000000</b></"
       "CutTimeStart><CutTimeEnd>200000000</CutTimeEnd></Cut>\n</VideoReDoProject>\n",
       {},
       ":2: <CutTimeStart> holds an element, not a count"},
      {"VideoReDo 3 negative",
       "rec.Vprj",
       "<VideoReDoProject Version=\"3\"><Cut><CutTimeStart>-5</CutTimeStart>",
       {},
       ":1: <CutTimeStart> -5 is negative"},
      {"VideoReDo 2 enormous",
       "rec.VPrj",
       "<Version>2\n<Cut>0:99999999999999999\n",
       {},
       ":2: cut end 99999999999999999 is too large"},
      {"VideoReDo 2 of version 3",
       "rec.VPrj",
       "<Version>3</Version>\n<Cut>100000000:200000000\n",
       {},
       ":1: not a break list (a <Version> root of 3; VideoReDo 3 projects have the root "
       "<VideoReDoProject Version=\"3\">)"},
      {"VideoReDo 2 backwards",
       "rec.VPrj",
       "<Version>2\n<Cut>5:4\n",
       {},
       ":2: cut end 4 is before cut start 5"},
      {"BeyondTV truncated",
       "rec.chapters.xml",
       "<cutlist>\n<Region><start>1</start>",
       {},
       ":2: the list ends before </Region>"},
      {"BeyondTV with text after the root element",
       "rec.chapters.xml",
       "<cutlist>\n<Region><start>1</start><end>2</end></Region>\n</cutlist>\ntrailing junk\n",
       {},
       ":4: text after the root element"},
      {"BeyondTV backwards",
       "rec.chapters.xml",
       "<cutlist><Region><start>5</start><end>4</end></Region></cutlist>",
       {},
       ":1: <end> 4 is before <start> 5"},
      {"BeyondTV negative",
       "rec.chapters.xml",
       "<cutlist>\n<Region><start>-1</start>",
       {},
       ":2: <start> -1 is negative"},
      {"BeyondTV enormous",
       "rec.chapters.xml",
       "<cutlist><Region><start>0</start><end>92233720368547759</end></Region></cutlist>",
       {},
       ":1: <end> 92233720368547759 is too large"},
      {"BeyondTV forced, wrong root",
       "rec.chapters.xml",
       "<regions/>",
       {"--edl-format=beyondtv"},
       ":1: <regions> is not the root element of a BeyondTV chapter file"},
      {"VDR marks without a rate",
       "marks",
       "0:02:00.12 start\n0:03:07.10 end\n",
       {},
       ":1: mark 0:02:00.12 counts frames and needs --fps"},
      {"VDR marks truncated",
       "marks",
       "0:02:00.12 start\n",
       {"--fps", "25"},
       ":1: mark 0:02:00.12 starts a break that no mark ends"},
      {"VDR marks backwards",
       "marks",
       "0:02:00.12 start\n0:01:07.10 end\n",
       {"--fps", "25"},
       ":2: mark 0:01:07.10 is before the mark before it"},
      {"VDR marks enormous",
       "marks",
       "9999999999:00:00.00 start\n",
       {"--fps", "25"},
       ":1: mark 9999999999:00:00.00 is too large"},
      {"VDR marks negative",
       "marks",
       "0:02:00.12 start\n-0:03:07.10 end\n",
       {"--fps", "25"},
       ":2: expected a mark H:MM:SS.FF, found -0:03:07.10"},
      {"simple chapters truncated",
       "rec.chapters.txt",
       "CHAPTER01=00:02:00.013\nCHAPTER01NAME=Commercial starts\nCHAPTER02=00:03:07.440\n",
       {},
       ":3: chapter 00:03:07.440 has no NAME line"},
      {"simple chapters backwards",
       "rec.chapters.txt",
       "CHAPTER01=00:02:00.013\nCHAPTER01NAME=Commercial starts\nCHAPTER02=00:01:07.440\n",
       {},
       ":3: chapter time 00:01:07.440 is before the chapter before it"},
      {"simple chapters negative",
       "rec.chapters.txt",
       "CHAPTER01=-00:02:00.013\n",
       {},
       ":1: chapter time -00:02:00.013 is negative"},
      {"simple chapters enormous",
       "rec.chapters.txt",
       "CHAPTER01=9999999999:00:00\n",
       {},
       ":1: chapter time 9999999999:00:00 is too large"},
      {"edlx",
       "rec.edlx",
       "<region start=\"25758444\" end=\"40544832\"/>\n",
       {},
       ": byte offsets, not times"},
      {"edlx in a root",
       "rec.edlx",
       "<regions>\n<region start=\"25758444\" end=\"40544832\"/>\n",
       {},
       ": byte offsets, not times"},
      {"EDL frames without a rate",
       "rec.edl",
       "10 20 3\n#3012 #4686 3\n",
       {},
       ":2: start #3012 counts frames and needs --fps"},
      {"EDL frames backwards",
       "rec.edl",
       "#4686 #3012 3\n",
       {"--fps", "25"},
       ":1: end #3012 is before start #4686"},
      {"EDL frame negative",
       "rec.edl",
       "#-1 #3012 3\n",
       {"--fps", "25"},
       ":1: start #-1 is not a frame number"},
      {"EDL frame enormous",
       "rec.edl",
       "#1 #99999999999999999999 3\n",
       {"--fps", "25"},
       ":1: end #99999999999999999999 is not a frame number"},
  };
  // Only the record at offset 0 is marked, since the next is at 40 ms. With a mark already
  // present, a run that cleared old marks before it met the bad line would be noticed.
  const std::string input = index_marked({{0, 10 * k_ms}});
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string list = put(c.name, c.text);
    const std::string rec = put("rec.idx", input);
    // An existing output file that is not an index: its text has to survive, which fails if the
    // output is opened for writing before the list has been read to its end.
    const std::string keep = put("keep.idx", "precious records");
    // The same list is tried with the index changed in place and with separate input and output.
    const std::vector<std::vector<std::string>> lines = {{rec, "--edl", list},
                                                         {"-i", rec, "-o", keep, "--edl", list}};
    // Taken by value, because the case's options are appended to it.
    for (std::vector<std::string> args : lines) {
      args.insert(args.end(), c.options.begin(), c.options.end());
      const run_result r = run_program(k_program, args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      // The message must be the whole of standard error, with neither the usage text nor the
      // --help hint after it.
      EXPECT_EQ(r.err, fatal_error(list + c.error));
    }
    // Checked after both command lines have run, so damage done by either one shows here.
    EXPECT_EQ(read_file(rec), input);
    EXPECT_EQ(read_file(keep), "precious records");
    EXPECT_EQ(read_file(list), c.text);
  }
}

// A listing read back as a list marks exactly the records it lists, on an
// index of its own and on another with other times.
TEST_F(ListFormats, FfmetadataListingAppliedToAnotherIndexMarksTheSameRecords) {
  // The spans take in the edges of the index: the first record alone, a long run in the middle,
  // and a run from 196 s up to the last record at 199.96 s.
  const spans marked = {{0, 0}, {120480 * k_ms, 187440 * k_ms}, {196000 * k_ms, 199960 * k_ms}};
  const std::string a = put("a.idx", index_marked(marked));
  // The same records and times as a.idx but without the marks, so the two files can be equal only
  // if the listing carried every break across.
  const std::string b = put("b.idx", index_marked({}));
  run_options from_listing;
  const run_result listing = run_program(k_program, {"--list=ffmetadata", a});
  // Stops the test on failure, since everything after it feeds on this listing.
  ASSERT_EQ(listing.status, 0);
  from_listing.stdin_data = listing.out;
  // Paired with "--edl -" below, which reads the list from standard input.
  from_listing.use_stdin_data = true;
  const run_result applied = run_program(k_program, {"--edl", "-", b}, from_listing);
  EXPECT_EQ(applied.status, 0);
  EXPECT_EQ(applied.err, "");
  EXPECT_EQ(read_file(b), read_file(a));
  // Listing the newly marked index gives the same text again, so nothing is lost on the way there
  // and back.
  EXPECT_EQ(run_program(k_program, {"--list=ffmetadata", b}).out, listing.out);
  // Records a nanosecond either side of a break's ends stay unmarked.
  std::string edge = make_record(0x01, 5, 0x77);
  // Both strings start from the same record 0 and get the same records below, differing only in
  // the 0x01 flag.
  std::string edge_marked = edge;
  const std::int64_t offsets[] = {0, 120480 * k_ms - 1, 120480 * k_ms, 187440 * k_ms,
                                  187440 * k_ms + 1};
  for (const std::int64_t offset : offsets) {
    // Offset 0 is covered by the listing's first break, which is a single instant. Its third break
    // starts at 196 s, beyond the last record here, and so marks nothing.
    const bool in = offset == 0 || (offset >= 120480 * k_ms && offset <= 187440 * k_ms);
    edge += make_record(0x80, k_t0 + static_cast<std::uint64_t>(offset), 1);
    edge_marked += make_record(in ? 0x81 : 0x80, k_t0 + static_cast<std::uint64_t>(offset), 1);
  }
  const std::string c = put("c.idx", edge);
  // Uses the listing made from a.idx, so its breaks have to be applied by time: these five records
  // share no positions with the 5000 it came from.
  EXPECT_EQ(run_program(k_program, {"--edl", "-", c}, from_listing).status, 0);
  EXPECT_EQ(read_file(c), edge_marked);
}

}  // namespace
