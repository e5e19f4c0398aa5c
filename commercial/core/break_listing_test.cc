#include "commercial/core/break_listing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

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
