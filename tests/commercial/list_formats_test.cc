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

const std::string k_program = COMMERCIAL_PATH;

constexpr std::uint64_t k_t0 = 1700000000 * k_second;
// Records every 40 ms (a frame at 25 per second) for 200 s.
constexpr std::int64_t k_step = 40000000;
constexpr std::int64_t k_records = 5000;

using spans = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Record 0, then the records every k_step from record 1 on, flagged 0x80,
// plus 0x01 for those within a span.
std::string index_marked(const spans& marked) {
  std::string bytes = make_record(0x01, 5, 0x77);
  for (std::int64_t i = 0; i < k_records; ++i) {
    const std::int64_t offset = i * k_step;
    bool in = false;
    for (const auto& [first, last] : marked) in = in || (offset >= first && offset <= last);
    bytes += make_record(in ? 0x81 : 0x80, k_t0 + static_cast<std::uint64_t>(offset),
                         static_cast<std::uint8_t>(i));
  }
  return bytes;
}

constexpr std::int64_t k_ms = 1000000;

class ListFormats : public ::testing::Test {
 protected:
  std::string put(const std::string& name, const std::string& bytes) const {
    write_file(dir_.file(name), bytes);
    return dir_.file(name);
  }
  std::string file(const std::string& name) const { return dir_.file(name); }
  temp_dir dir_;
};

struct good_case {
  const char* label;
  const char* name;  // the list's file name
  std::string text;
  std::vector<std::string> options;
  spans marked;
};

TEST_F(ListFormats, EachFormatMarksTheRecordsItsTimesCover) {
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
    std::vector<std::string> args = {"--edl", put(c.name, c.text)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"-i", put("in.idx", input), "-o", file("out.idx")});
    const run_result r = run_program(k_program, args);
    EXPECT_EQ(r.status, 0);
    // Scene markers are counted in a note.
    const bool scene_marker = c.text.find("SceneMarker") != std::string::npos;
    EXPECT_EQ(r.err, scene_marker ? "*** NOTE: " + args[1] +
                                        ": skipped 1 line that is not a break (mute, scene marker "
                                        "or two fields)\n"
                                  : "");
    EXPECT_EQ(read_file(file("out.idx")), index_marked(c.marked));
  }
}

struct bad_case {
  const char* label;
  const char* name;
  std::string text;
  std::vector<std::string> options;
  std::string error;  // after the list's name
};

TEST_F(ListFormats, EveryBadListLeavesEveryFileAsItWas) {
  const bad_case cases[] = {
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
  const std::string input = index_marked({{0, 10 * k_ms}});
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string list = put(c.name, c.text);
    const std::string rec = put("rec.idx", input);
    const std::string keep = put("keep.idx", "precious records");
    const std::vector<std::vector<std::string>> lines = {{rec, "--edl", list},
                                                         {"-i", rec, "-o", keep, "--edl", list}};
    for (std::vector<std::string> args : lines) {
      args.insert(args.end(), c.options.begin(), c.options.end());
      const run_result r = run_program(k_program, args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, fatal_error(list + c.error));
    }
    EXPECT_EQ(read_file(rec), input);
    EXPECT_EQ(read_file(keep), "precious records");
    EXPECT_EQ(read_file(list), c.text);
  }
}

// A listing read back as a list marks exactly the records it lists, on an
// index of its own and on another with other times.
TEST_F(ListFormats, FfmetadataListingAppliedToAnotherIndexMarksTheSameRecords) {
  const spans marked = {{0, 0}, {120480 * k_ms, 187440 * k_ms}, {196000 * k_ms, 199960 * k_ms}};
  const std::string a = put("a.idx", index_marked(marked));
  const std::string b = put("b.idx", index_marked({}));
  run_options from_listing;
  const run_result listing = run_program(k_program, {"--list=ffmetadata", a});
  ASSERT_EQ(listing.status, 0);
  from_listing.stdin_data = listing.out;
  from_listing.use_stdin_data = true;
  const run_result applied = run_program(k_program, {"--edl", "-", b}, from_listing);
  EXPECT_EQ(applied.status, 0);
  EXPECT_EQ(applied.err, "");
  EXPECT_EQ(read_file(b), read_file(a));
  EXPECT_EQ(run_program(k_program, {"--list=ffmetadata", b}).out, listing.out);
  // Records a nanosecond either side of a break's ends stay unmarked.
  std::string edge = make_record(0x01, 5, 0x77);
  std::string edge_marked = edge;
  const std::int64_t offsets[] = {0, 120480 * k_ms - 1, 120480 * k_ms, 187440 * k_ms,
                                  187440 * k_ms + 1};
  for (const std::int64_t offset : offsets) {
    const bool in = offset == 0 || (offset >= 120480 * k_ms && offset <= 187440 * k_ms);
    edge += make_record(0x80, k_t0 + static_cast<std::uint64_t>(offset), 1);
    edge_marked += make_record(in ? 0x81 : 0x80, k_t0 + static_cast<std::uint64_t>(offset), 1);
  }
  const std::string c = put("c.idx", edge);
  EXPECT_EQ(run_program(k_program, {"--edl", "-", c}, from_listing).status, 0);
  EXPECT_EQ(read_file(c), edge_marked);
}

}  // namespace
