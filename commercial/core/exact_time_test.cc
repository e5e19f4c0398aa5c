/*
 * Runs the exact_time functions over tables of literal texts, frame numbers and nanosecond counts,
 * and compares them with values worked out by hand. Most tests parse first and then look at the
 * result through the rounding or comparing functions, so a parsing error shows up there too. The
 * cases crowd around the points where behaviour changes: the ninth decimal, zero with a sign, and
 * both ends of the signed 64-bit range.
 */
#include "commercial/core/exact_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace commercial {

namespace {

constexpr std::int64_t k_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t k_min = std::numeric_limits<std::int64_t>::min();

// The two bounds are equal when the time falls on a whole nanosecond and differ by one when it
// lies between two.
struct time_case {
  const char* text;
  std::int64_t first;  // first whole nanosecond at or after the time
  std::int64_t last;   // last whole nanosecond at or before it
};

TEST(ParseExactTime, SecondsAndClockFormsGiveExactNanosecondBounds) {
  // For "-0.0000000005" the parser keeps zero nanoseconds, the digit 5 beyond them and the sign,
  // so the time lies between -1 and 0. "9223372036.8547758069" is still accepted because rounding
  // it up gives exactly k_max.
  const time_case cases[] = {
      {"0", 0, 0},
      {"600", 600000000000, 600000000000},
      {"72.5", 72500000000, 72500000000},
      {"120.52", 120520000000, 120520000000},
      {"0.000000001", 1, 1},
      {"0.0000000015", 2, 1},
      {"0.00000000100000", 1, 1},
      {"1017.391366666", 1017391366666, 1017391366666},
      {"1017.3913666666666", 1017391366667, 1017391366666},
      {"01:30", 90000000000, 90000000000},
      {"1:02:03.25", 3723250000000, 3723250000000},
      {"100:00:00", 360000000000000, 360000000000000},
      {"00:59.999999999", 59999999999, 59999999999},
      {"-1.5", -1500000000, -1500000000},
      {"-0.0000000005", 0, -1},
      {"-0", 0, 0},
      {"9223372036.854775807", k_max, k_max},
      {"-9223372036.854775808", k_min, k_min},
      {"9223372036.8547758069", k_max, k_max - 1},
  };
  for (const time_case& c : cases) {
    SCOPED_TRACE(c.text);
    exact_time t;
    ASSERT_EQ(parse_exact_time(c.text, t), time_status::ok);
    EXPECT_EQ(first_nanosecond_from(t), c.first);
    EXPECT_EQ(last_nanosecond_to(t), c.last);
  }
}

TEST(ParseExactTime, RefusesWhatIsNoTimeAndWhatIsTooLarge) {
  // Blanks are not trimmed, and a point needs digits on both sides. "60:00" fails because minutes
  // are bounded as soon as there is a colon, unless they would be hours in a three-field form.
  const char* const not_times[] = {
      "",        "-",    ".5",  "5.",    "1e3",    "+5",     "0x10",    "1,5", "1:60", "60:00",
      "1:2:3:4", "1::2", ":30", "1:30:", "#12345", "12.5.1", "1:00:60", "--1", " 1",   "1 "};
  for (const char* text : not_times) {
    SCOPED_TRACE(text);
    exact_time t;
    EXPECT_EQ(parse_exact_time(text, t), time_status::not_a_time);
  }
  // One digit beyond the last representable nanosecond is enough to be refused, on either side of
  // zero. The very long numbers check that the 128-bit arithmetic does not wrap round to a small
  // value that looks valid.
  const char* const too_large[] = {"9223372036.854775808",
                                   "9223372036.8547758071",
                                   "-9223372036.854775809",
                                   "-9223372036.8547758081",
                                   "2562047:47:16.854775808",
                                   "99999999999999999999999999999999",
                                   "99999999999999999999999999999:00:00"};
  for (const char* text : too_large) {
    SCOPED_TRACE(text);
    exact_time t;
    EXPECT_EQ(parse_exact_time(text, t), time_status::too_large);
  }
  // 2562047 hours, 47 minutes and 16 seconds are 9223372036 seconds, so this is k_max in clock
  // form, one nanosecond below the refused case above.
  exact_time hours;
  EXPECT_EQ(parse_exact_time("2562047:47:16.854775807", hours), time_status::ok);
  EXPECT_EQ(last_nanosecond_to(hours), k_max);
}

TEST(CompareTimes, OrdersExactlyBelowANanosecond) {
  struct order_case {
    const char* a;
    const char* b;
    int order;
  };
  // In the last case the digits beyond the nanosecond are "01" and "001"; the first is the larger
  // magnitude, hence the earlier time once the sign is applied.
  const order_case cases[] = {
      {"1", "2", -1},
      {"2", "1", 1},
      {"1.0", "1", 0},
      {"0:01", "1", 0},
      {"12.5", "30", -1},
      {"1.0000000001", "1.00000000010", 0},
      {"1.0000000001", "1.00000000011", -1},
      {"1.00000000012", "1.0000000001", 1},
      {"-1", "0", -1},
      {"-0", "0", 0},
      {"-1.5", "-1.25", -1},
      {"-0.00000000001", "-0.000000000001", -1},
  };
  for (const order_case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    exact_time a;
    exact_time b;
    ASSERT_EQ(parse_exact_time(c.a, a), time_status::ok);
    ASSERT_EQ(parse_exact_time(c.b, b), time_status::ok);
    EXPECT_EQ(compare_times(a, b), c.order);
    EXPECT_EQ(compare_times(b, a), -c.order);
  }
}

TEST(FrameTimes, FramesAtRateOver100InWholeNanoseconds) {
  std::int64_t first = 0;
  std::int64_t last = 0;
  // 3613 frames at 29.97 per second: 120.5539... s.
  ASSERT_TRUE(frame_first_nanosecond(3613, 2997, first));
  ASSERT_TRUE(frame_last_nanosecond(3613, 2997, last));
  EXPECT_EQ(first, 120553887221);
  EXPECT_EQ(last, 120553887220);
  // 3013 / 25 is 120.52 exactly; with no remainder, rounding up must not add a nanosecond.
  ASSERT_TRUE(frame_first_nanosecond(3013, 2500, first));
  ASSERT_TRUE(frame_last_nanosecond(3013, 2500, last));
  EXPECT_EQ(first, 120520000000);
  EXPECT_EQ(last, 120520000000);
  EXPECT_FALSE(frame_first_nanosecond(std::numeric_limits<std::uint64_t>::max(), 1, first));
  EXPECT_FALSE(frame_last_nanosecond(std::numeric_limits<std::uint64_t>::max(), 2500, last));
  ASSERT_TRUE(frame_last_nanosecond(0, 1, last));
  EXPECT_EQ(last, 0);
}

TEST(FormatExactSeconds, NineDecimalsAtMostTrailingZerosDropped) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},
      {600000000000, "600"},
      {72500000000, "72.5"},
      {1017391366666, "1017.391366666"},
      {1, "0.000000001"},
      {-40000000, "-0.04"},
      {k_max, "9223372036.854775807"},
      {k_min, "-9223372036.854775808"},
  };
  for (const auto& [nanoseconds, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(format_exact_seconds(nanoseconds), text);
    // What is printed reads back as the same nanosecond.
    exact_time t;
    // The text is a temporary, yet t may outlive it: with at most nine decimals printed, t.beyond
    // stays empty and points at nothing in the text.
    ASSERT_EQ(parse_exact_time(format_exact_seconds(nanoseconds), t), time_status::ok);
    EXPECT_EQ(first_nanosecond_from(t), nanoseconds);
    EXPECT_EQ(last_nanosecond_to(t), nanoseconds);
  }
}

}  // namespace

}  // namespace commercial
