#include "commercial/core/break_listing.h"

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
  break_listing listing(listing_format::ffmetadata, out);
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

std::string listed(listing_format format, std::optional<frame_rate> rate,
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
  EXPECT_EQ(listed(listing_format::comskip, frame_rate{25, 1},
                   {{120480000000, 184440000000}, {200 * k_s + 1, 201 * k_s - 1}}, 304880000000),
            "FILE PROCESSING COMPLETE   7623 FRAMES AT  2500\n"
            "-------------------\n"
            "3013\t4612\n"
            "5001\t5026\n"
            "7622\t7623\n");
  // 30000/1001 is written 2997 and counted at the rate 2997 is read as;
  // 29.97 is read back as 30000/1001 too, so it is counted so.
  for (const frame_rate rate : {frame_rate{30000, 1001}, frame_rate{2997, 100}}) {
    EXPECT_EQ(listed(listing_format::comskip, rate, {{120487033334, 184519033334}}, 304937633334),
              "FILE PROCESSING COMPLETE   9140 FRAMES AT  2997\n"
              "-------------------\n"
              "3612\t5532\n"
              "9139\t9140\n");
  }
  // No record after record 0; a time before frame 0 is frame 0.
  EXPECT_EQ(listed(listing_format::comskip, frame_rate{25, 1}, {{-k_s, -k_s}}, 0),
            "FILE PROCESSING COMPLETE      1 FRAMES AT  2500\n-------------------\n0\t0\n0\t1\n");
  EXPECT_EQ(comskip_hundredths(frame_rate{24000, 1001}), 2397u);
  EXPECT_EQ(comskip_hundredths(frame_rate{1, 1000}), 1u);
}

// H:MM:SS.FF, FF frames past the second: a start at or before the first
// record, an end at or after the last.
TEST(BreakListing, VdrMarksCountFramesPastTheSecond) {
  EXPECT_EQ(listed(listing_format::vdr, frame_rate{25, 1},
                   {{120480000000, 184440000000}, {3600 * k_s + 1, 3601 * k_s - 1}}, 0),
            "0:02:00.12 start\n0:03:04.11 end\n1:00:00.00 start\n1:00:01.00 end\n");
  // 30000/1001: 29 frames fill 0.9676 s; a later end is the next second.
  EXPECT_EQ(listed(listing_format::vdr, frame_rate{30000, 1001},
                   {{120487033334, 120987033334}, {-5, 0}}, 0),
            "0:02:00.14 start\n0:02:01.00 end\n0:00:00.00 start\n0:00:00.00 end\n");
  EXPECT_EQ(
      listed(listing_format::vdr, frame_rate{60000, 1001}, {{59 * k_s + 999999999, 61 * k_s}}, 0),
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
  const std::string text = listed(listing_format::chapters, std::nullopt, runs, 0);
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_NE(text.find("\nCHAPTER100=111:07:27.001\nCHAPTER100NAME=Commercial ends\n"),
            std::string::npos);
}

// A write that fails is reported by finish, and nothing more is written
// after it, however much the listing grows.
TEST(BreakListing, FailedWriteIsReportedAndEndsTheWriting) {
  failing_sink full(ENOSPC);
  break_listing failing(listing_format::edl, full);
  failing.add_run(1, 2);
  EXPECT_EQ(failing.finish(2), ENOSPC);

  failing_sink one_block(ENOSPC, 1);
  break_listing long_listing(listing_format::edl, one_block);
  for (int run = 0; run < 20000; ++run) long_listing.add_run(run, run);
  EXPECT_EQ(long_listing.finish(20000), ENOSPC);
  EXPECT_GE(one_block.bytes().size(), std::size_t{1} << 16);
  EXPECT_LT(one_block.bytes().size(), (std::size_t{1} << 16) + 256);
}

}  // namespace

}  // namespace commercial
