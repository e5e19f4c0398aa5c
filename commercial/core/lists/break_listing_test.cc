#include "commercial/core/lists/break_listing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commercial/testing/record_blocks_testing.h"
#include "common/byte_sink.h"

namespace commercial {

namespace {

TEST(BreakListing, FfmpegMetadataChaptersAlternateOverTheRecording) {
  orvane::memory_sink out;
  break_listing listing(list_format::ffmetadata, out);
  listing.add_run(5, 7);
  listing.add_run(9, 9);
  ASSERT_EQ(listing.finish(9), 0);
  auto chapter = [](int start, int end, const char* title) {
    return "[CHAPTER]\nTIMEBASE=1/1000000000\nSTART=" + std::to_string(start) +
           "\nEND=" + std::to_string(end) + "\ntitle=" + title + "\n";
  };
  EXPECT_EQ(out.bytes(), ";FFMETADATA1\n" + chapter(0, 5, "Show") + chapter(5, 7, "Commercial") +
                             chapter(7, 9, "Show") + chapter(9, 9, "Commercial"));
}

constexpr std::int64_t k_s = 1000000000;

std::string listed(list_format format, std::optional<frame_rate> rate,
                   const std::vector<std::pair<std::int64_t, std::int64_t>>& runs,
                   std::int64_t end) {
  orvane::memory_sink out;
  break_listing listing(format, out, rate);
  for (const auto& [first, last] : runs) listing.add_run(first, last);
  EXPECT_EQ(listing.finish(end), 0);
  return out.bytes();
}

// Frames count from 1 (frame f at (f - 1) / rate): a run's first frame is
// the last at or before its first record, its last the first at or after
// its last record; the list ends with the closing entry of its last frame.
TEST(BreakListing, ComskipFrameListAsComskipWritesIt) {
  EXPECT_EQ(listed(list_format::comskip, frame_rate{25, 1},
                   {{120480000000, 184440000000}, {200 * k_s + 1, 201 * k_s - 1}}, 304880000000),
            "FILE PROCESSING COMPLETE   7623 FRAMES AT  2500\n"
            "-------------------\n"
            "3013\t4612\n"
            "5001\t5026\n"
            "7622\t7623\n");
  // 30000/1001 is written 2997 and counted at the rate 2997 is read as;
  // 29.97 is read back as 30000/1001 too, so it is counted so.
  for (const frame_rate rate : {frame_rate{30000, 1001}, frame_rate{2997, 100}}) {
    EXPECT_EQ(listed(list_format::comskip, rate, {{120487033334, 184519033334}}, 304937633334),
              "FILE PROCESSING COMPLETE   9140 FRAMES AT  2997\n"
              "-------------------\n"
              "3612\t5532\n"
              "9139\t9140\n");
  }
  // No record after record 0; a break before record 1's time is left out.
  EXPECT_EQ(listed(list_format::comskip, frame_rate{25, 1}, {{-k_s, -k_s}}, 0),
            "FILE PROCESSING COMPLETE      1 FRAMES AT  2500\n-------------------\n0\t1\n");
  EXPECT_EQ(comskip_hundredths(frame_rate{24000, 1001}), 2397u);
  EXPECT_EQ(comskip_hundredths(frame_rate{1, 1000}), 1u);
}

// H:MM:SS.FF, FF frames past the second: a start at or before the first
// record, an end at or after the last.
TEST(BreakListing, VdrMarksCountFramesPastTheSecond) {
  EXPECT_EQ(listed(list_format::vdr, frame_rate{25, 1},
                   {{120480000000, 184440000000}, {3600 * k_s + 1, 3601 * k_s - 1}}, 0),
            "0:02:00.12 start\n0:03:04.11 end\n1:00:00.00 start\n1:00:01.00 end\n");
  // 30000/1001: 29 frames fill 0.9676 s; a later end is the next second.
  // The marks go in time order.
  EXPECT_EQ(
      listed(list_format::vdr, frame_rate{30000, 1001}, {{120487033334, 120987033334}, {-5, 0}}, 0),
      "0:00:00.00 start\n0:00:00.00 end\n0:02:00.14 start\n0:02:01.00 end\n");
  EXPECT_EQ(
      listed(list_format::vdr, frame_rate{60000, 1001}, {{59 * k_s + 999999999, 61 * k_s}}, 0),
      "0:00:59.59 start\n0:01:01.00 end\n");
}

// mkvmerge's simple chapters: a chapter where each break starts and one
// where it ends, in milliseconds that hold the break's records; a break
// within a millisecond ends a millisecond after it starts.
TEST(BreakListing, SimpleChaptersStartAndEndEachBreak) {
  std::vector<std::pair<std::int64_t, std::int64_t>> runs = {{120480000000, 184440000001},
                                                             {36000 * k_s + 999999, 36001 * k_s}};
  std::string expected =
      "CHAPTER01=00:02:00.480\nCHAPTER01NAME=Commercial starts\n"
      "CHAPTER02=00:03:04.441\nCHAPTER02NAME=Commercial ends\n"
      "CHAPTER03=10:00:00.000\nCHAPTER03NAME=Commercial starts\n"
      "CHAPTER04=10:00:01.000\nCHAPTER04NAME=Commercial ends\n";
  for (int i = 0; i < 48; ++i) runs.push_back({400000 * k_s + i * k_s, 400000 * k_s + i * k_s});
  const std::string text = listed(list_format::chapters, std::nullopt, runs, 0);
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_NE(text.find("\nCHAPTER100=111:07:27.001\nCHAPTER100NAME=Commercial ends\n"),
            std::string::npos);
}

struct unit_case {
  const char* label;
  list_format format;
  std::optional<frame_rate> rate;
  std::vector<std::pair<std::int64_t, std::int64_t>> runs;
  std::string expected;
};

constexpr std::int64_t k_ms = 1000000;

// The lists that count frames or milliseconds write a break for each run
// they can tell apart from the one before: a run that starts within the
// frame or millisecond where the break before it ends joins that break,
// so that no mark lies before the mark before it; a run that starts where
// the last one ends stays apart.
TEST(BreakListing, FrameAndMillisecondListsJoinRunsTheyCannotTellApart) {
  const unit_case cases[] = {
      {"VDR marks, two runs within a frame",
       list_format::vdr,
       frame_rate{25, 1},
       {{0, 10 * k_ms}, {30 * k_ms, 30 * k_ms}},
       "0:00:00.00 start\n0:00:00.01 end\n"},
      {"VDR marks, three runs of which the last two share a frame",
       list_format::vdr,
       frame_rate{25, 1},
       {{0, 0}, {50 * k_ms, 60 * k_ms}, {70 * k_ms, 130 * k_ms}},
       "0:00:00.00 start\n0:00:00.00 end\n0:00:00.01 start\n0:00:00.04 end\n"},
      {"VDR marks, a run that starts on the frame where the last ends",
       list_format::vdr,
       frame_rate{25, 1},
       {{0, 40 * k_ms}, {40 * k_ms, 40 * k_ms}, {90 * k_ms, 90 * k_ms}},
       "0:00:00.00 start\n0:00:00.01 end\n0:00:00.01 start\n0:00:00.01 end\n"
       "0:00:00.02 start\n0:00:00.03 end\n"},
      {"simple chapters, two runs within a millisecond",
       list_format::chapters,
       std::nullopt,
       {{100000, 100000}, {300000, 300000}},
       "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Commercial starts\n"
       "CHAPTER02=00:00:00.001\nCHAPTER02NAME=Commercial ends\n"},
      {"simple chapters, a run in the millisecond after a run of one",
       list_format::chapters,
       std::nullopt,
       {{5 * k_ms, 5 * k_ms}, {6 * k_ms + 1, 7 * k_ms}},
       "CHAPTER01=00:00:00.005\nCHAPTER01NAME=Commercial starts\n"
       "CHAPTER02=00:00:00.006\nCHAPTER02NAME=Commercial ends\n"
       "CHAPTER03=00:00:00.006\nCHAPTER03NAME=Commercial starts\n"
       "CHAPTER04=00:00:00.007\nCHAPTER04NAME=Commercial ends\n"},
      {"Comskip frames, two runs within a frame",
       list_format::comskip,
       frame_rate{25, 1},
       {{0, 10 * k_ms}, {30 * k_ms, 30 * k_ms}, {200 * k_ms, 200 * k_ms}},
       "FILE PROCESSING COMPLETE     26 FRAMES AT  2500\n-------------------\n"
       "1\t2\n6\t6\n25\t26\n"},
  };
  for (const unit_case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(listed(c.format, c.rate, c.runs, k_s), c.expected);
  }
}

// Where time went back, the runs of those lists are written in time order
// (their readers refuse a mark or a chapter before the one before it), and
// a run that starts before the break before it ends joins it.
TEST(BreakListing, FrameAndMillisecondListsPutRunsInTimeOrder) {
  const std::vector<std::pair<std::int64_t, std::int64_t>> runs = {{10 * k_s, 10 * k_s},
                                                                   {5 * k_s, 6 * k_s},
                                                                   {5 * k_s + 500 * k_ms, 7 * k_s},
                                                                   {2 * k_s, 2 * k_s}};
  const unit_case cases[] = {
      {"VDR marks", list_format::vdr, frame_rate{25, 1}, runs,
       "0:00:02.00 start\n0:00:02.00 end\n0:00:05.00 start\n0:00:07.00 end\n"
       "0:00:10.00 start\n0:00:10.00 end\n"},
      {"simple chapters", list_format::chapters, std::nullopt, runs,
       "CHAPTER01=00:00:02.000\nCHAPTER01NAME=Commercial starts\n"
       "CHAPTER02=00:00:02.001\nCHAPTER02NAME=Commercial ends\n"
       "CHAPTER03=00:00:05.000\nCHAPTER03NAME=Commercial starts\n"
       "CHAPTER04=00:00:07.000\nCHAPTER04NAME=Commercial ends\n"
       "CHAPTER05=00:00:10.000\nCHAPTER05NAME=Commercial starts\n"
       "CHAPTER06=00:00:10.001\nCHAPTER06NAME=Commercial ends\n"},
      {"Comskip frames", list_format::comskip, frame_rate{25, 1}, runs,
       "FILE PROCESSING COMPLETE    301 FRAMES AT  2500\n-------------------\n"
       "51\t51\n126\t176\n251\t251\n300\t301\n"},
  };
  for (const unit_case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(listed(c.format, c.rate, c.runs, 12 * k_s), c.expected);
  }
}

// Where time went back before record 1's, the EDL keeps its negative
// times; the other forms hold none (FFmpeg's START is a count, Comskip's
// frame 0 lies a frame before 0 s), so a run that ends before 0 is left out
// and counted, and one that starts before 0 starts at 0.
TEST(BreakListing, FormsWithoutNegativeTimesLeaveOutBreaksBeforeRecordOne) {
  const std::vector<std::pair<std::int64_t, std::int64_t>> runs = {
      {-3 * k_s, -2 * k_s}, {-k_s, k_s}, {2 * k_s, 2 * k_s}, {-500 * k_ms, -500 * k_ms}, {-5, 0}};
  auto chapter = [](std::int64_t start, std::int64_t end, const char* title) {
    return "[CHAPTER]\nTIMEBASE=1/1000000000\nSTART=" + std::to_string(start) +
           "\nEND=" + std::to_string(end) + "\ntitle=" + title + "\n";
  };
  struct negative_case {
    list_format format;
    std::optional<frame_rate> rate;
    std::string expected;
    std::uint64_t left_out;
  };
  const negative_case cases[] = {
      {list_format::edl, std::nullopt,
       "-3\t-2\t3\n-1\t1\t3\n2\t2\t3\n-0.5\t-0.5\t3\n-0.000000005\t0\t3\n", 0},
      {list_format::ffmetadata, std::nullopt,
       ";FFMETADATA1\n" + chapter(0, k_s, "Commercial") + chapter(k_s, 2 * k_s, "Show") +
           chapter(2 * k_s, 2 * k_s, "Commercial") + chapter(0, 0, "Commercial") +
           chapter(2 * k_s, 3 * k_s, "Show"),
       2},
      {list_format::comskip, frame_rate{25, 1},
       "FILE PROCESSING COMPLETE     76 FRAMES AT  2500\n-------------------\n"
       "1\t26\n51\t51\n75\t76\n",
       2},
      {list_format::vdr, frame_rate{25, 1},
       "0:00:00.00 start\n0:00:01.00 end\n0:00:02.00 start\n0:00:02.00 end\n", 2},
      {list_format::chapters, std::nullopt,
       "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Commercial starts\n"
       "CHAPTER02=00:00:01.000\nCHAPTER02NAME=Commercial ends\n"
       "CHAPTER03=00:00:02.000\nCHAPTER03NAME=Commercial starts\n"
       "CHAPTER04=00:00:02.001\nCHAPTER04NAME=Commercial ends\n",
       2},
  };
  for (const negative_case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    orvane::memory_sink out;
    break_listing listing(c.format, out, c.rate);
    for (const auto& [first, last] : runs) listing.add_run(first, last);
    EXPECT_EQ(listing.finish(3 * k_s), 0);
    EXPECT_EQ(out.bytes(), c.expected);
    EXPECT_EQ(listing.left_out(), c.left_out);
  }
}

// A write that fails is reported by finish, and nothing more is written
// after it, however much the listing grows.
TEST(BreakListing, FailedWriteIsReportedAndEndsTheWriting) {
  failing_sink full(ENOSPC);
  break_listing failing(list_format::edl, full);
  failing.add_run(1, 2);
  EXPECT_EQ(failing.finish(2), ENOSPC);

  failing_sink one_block(ENOSPC, 1);
  break_listing long_listing(list_format::edl, one_block);
  for (int run = 0; run < 20000; ++run) long_listing.add_run(run, run);
  EXPECT_EQ(long_listing.finish(20000), ENOSPC);
  EXPECT_GE(one_block.bytes().size(), std::size_t{1} << 16);
  EXPECT_LT(one_block.bytes().size(), (std::size_t{1} << 16) + 256);
}

}  // namespace

}  // namespace commercial
