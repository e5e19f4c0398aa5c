/*
 * Checks that frame rates are kept as exact ratios and that frame times come out right to the
 * nanosecond. Text is parsed into a reduced ratio or refused, the ratio is compared with a rate in
 * hundredths, and frames are placed at the limits of rounding and of the signed 64-bit range.
 */
#include "commercial/core/frame_rate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace commercial {

namespace {

TEST(FrameRate, ParsesDecimalsAndRatiosExactlyInLowestTerms) {
  struct rate_case {
    const char* text;
    std::uint64_t numerator;
    std::uint64_t denominator;
  };
  // The term limit applies after reduction: 8589934590/2 has a first term above it but reduces to
  // 4294967295/1. 59.940 loses its trailing zero, becomes 5994/100 and reduces to 2997/50.
  const rate_case cases[] = {
      {"25", 25, 1},
      {"29.97", 2997, 100},
      {"59.940", 2997, 50},
      {"30000/1001", 30000, 1001},
      {"60000/2002", 30000, 1001},
      {"0.5", 1, 2},
      {"007.50", 15, 2},
      {"4294967295", 4294967295, 1},
      {"1/4294967295", 1, 4294967295},
      {"8589934590/2", 4294967295, 1},
  };
  for (const rate_case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<frame_rate> rate = parse_frame_rate(c.text);
    ASSERT_TRUE(rate.has_value());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(*rate, (frame_rate{c.numerator, c.denominator}));
  }
}

// Some of these look like rates but pass a limit. 0.1234567890123456789 has 19 decimal places
// where 18 are allowed; 23.976023976023976 has 15, but its reduced terms are still above
// 4294967295. The last is 2^100 over itself, refused while its digits are read, before it could
// reduce to 1/1.
TEST(FrameRate, RefusesWhatIsNoRate) {
  for (const char* text : {"",
                           "0",
                           "0.0",
                           "0/5",
                           "5/0",
                           "-25",
                           "+25",
                           " 25",
                           "25 ",
                           "25.",
                           ".5",
                           "2 5",
                           "25fps",
                           "1/2/3",
                           "1.5/2",
                           "/2",
                           "2/",
                           "29,97",
                           "4294967296",
                           "1/4294967296",
                           "0.1234567890123456789",
                           "23.976023976023976",
                           "1267650600228229401496703205376/1267650600228229401496703205376"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_frame_rate(text).has_value());
  }
}

TEST(FrameRate, AgreesWithAHeaderWhenItRoundsToItsHundredths) {
  struct agree_case {
    const char* rate;
    std::uint64_t hundredths;
    bool agrees;
  };
  // 29.975 is 2997.5 hundredths, a tie that agrees with both neighbours: as 1199/40 it gives
  // 239800 against 239760 or 239840, a distance of 40, which equals the denominator and is
  // accepted. 29.9751 is past the tie and agrees with 2998 alone.
  const agree_case cases[] = {
      {"25", 2500, true},         {"25", 2499, false},         {"29.97", 2997, true},
      {"30000/1001", 2997, true}, {"30000/1001", 2998, false}, {"60000/1001", 5994, true},
      {"29.975", 2997, true},     {"29.975", 2998, true},      {"29.9751", 2997, false},
      {"30", 2997, false},
  };
  for (const agree_case& c : cases) {
    SCOPED_TRACE(std::string(c.rate) + " " + std::to_string(c.hundredths));
    const std::optional<frame_rate> rate = parse_frame_rate(c.rate);
    ASSERT_TRUE(rate.has_value());
    EXPECT_EQ(rounds_to_hundredths(*rate, c.hundredths), c.agrees);
  }
  EXPECT_EQ(frame_rate_from_hundredths(2500), (frame_rate{25, 1}));
  EXPECT_EQ(frame_rate_from_hundredths(2997), (frame_rate{2997, 100}));
  EXPECT_FALSE(frame_rate_from_hundredths(0).has_value());
}

TEST(FrameRate, FramesLieAtExactNanosecondsRoundedOutward) {
  // When a frame's time is not a whole nanosecond, first rounds up and last rounds down, so first
  // is one more than last; on a whole nanosecond they are equal.
  const frame_rate ntsc{30000, 1001};
  std::int64_t first = 0;
  std::int64_t last = 0;
  // Frame 1 at 1001/30000 s = 33366666.66... ns.
  ASSERT_TRUE(frame_first_nanosecond(1, ntsc, first));
  ASSERT_TRUE(frame_last_nanosecond(1, ntsc, last));
  EXPECT_EQ(first, 33366667);
  EXPECT_EQ(last, 33366666);
  // Frame 30000 at exactly 1001 s.
  ASSERT_TRUE(frame_first_nanosecond(30000, ntsc, first));
  ASSERT_TRUE(frame_last_nanosecond(30000, ntsc, last));
  EXPECT_EQ(first, 1001000000000);
  EXPECT_EQ(last, 1001000000000);
  // Beyond a signed 64-bit count of nanoseconds.
  const frame_rate slow{1, 4294967295};
  // The largest frame and denominator keep the 128-bit product below 2^126, so it does not wrap
  // and the result is refused for its size.
  EXPECT_FALSE(frame_first_nanosecond(std::numeric_limits<std::uint64_t>::max(), slow, first));
  EXPECT_FALSE(frame_last_nanosecond(std::numeric_limits<std::uint64_t>::max(), slow, last));
  const frame_rate one_per_second{1, 1};
  // The signed limit is 9223372036854775807 ns, so at one frame per second 9223372036 is the last
  // frame that fits.
  EXPECT_FALSE(frame_first_nanosecond(9223372037, one_per_second, first));
  ASSERT_TRUE(frame_last_nanosecond(9223372036, one_per_second, last));
  EXPECT_EQ(last, 9223372036000000000);
}

}  // namespace

}  // namespace commercial
