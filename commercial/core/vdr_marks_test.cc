// VDR marks read through the break list reader.
#include "commercial/core/vdr_marks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commercial/core/break_list.h"

namespace commercial {

namespace {

// Runs the text of VDR mark lists through parse_break_list and compares the outcome with breaks
// and messages written out by hand. Each test builds a table of cases and hands them to one shared
// check, which passes the format and the optional frame rate in the options. Between them the
// tests cover times and pairing, exact error texts, and how a mark line is told from an EDL line.
constexpr std::int64_t k_ms = 1000000;

using spans = std::vector<std::pair<std::int64_t, std::int64_t>>;

struct list_case {
  const char* label;
  const char* rate;  // nullptr: no --fps
  std::string text;
  // First and last nanosecond of each break, in list order; left empty when an error is expected,
  // since it is then not compared.
  spans expected;
  std::string error;  // empty: read
};

// The list name is fixed as rec.marks, so expected errors must begin with it and a line number.
void check(const list_case& c, list_format format = list_format::automatic) {
  SCOPED_TRACE(c.label);
  break_list_options options;
  options.format = format;
  if (c.rate != nullptr) {
    options.rate = parse_frame_rate(c.rate);
    options.rate_text = c.rate;
  }
  break_list list;
  std::string error;
  EXPECT_EQ(parse_break_list(c.text, "rec.marks", list, error, options), c.error.empty());
  EXPECT_EQ(error, c.error);
  if (!c.error.empty()) return;
  // time_span has no equality operator, so the breaks are copied into pairs that EXPECT_EQ can
  // compare.
  spans got;
  for (const time_span& s : list.breaks) got.emplace_back(s.first, s.last);
  EXPECT_EQ(got, c.expected);
}

// Frames count from 0 and add to the clock time: at 25, 0:02:00.12 is 120 s + 12 * 40 ms = 120480
// ms. At 30000/1001 only the frame part uses the rate: 1 s + 1001/30000 s rounds to 1033366667 ns.
TEST(VdrMarks, PairsOfMarksAreBreaksWithFramesAtTheRate) {
  const list_case cases[] = {
      {"as comskip writes it at 25",
       "25",
       "0:02:00.12 start\n0:03:07.10 end\n",
       {{120480 * k_ms, 187400 * k_ms}},
       ""},
      {"at 30000/1001, CR LF and blank lines",
       "30000/1001",
       "\r\n0:00:01.01 start\r\n\r\n0:00:02.29 end\r\n",
       {{1033366667, 2967633333}},
       ""},
      {"no frames need no rate",
       nullptr,
       "0:00:10\n0:00:20 whatever\n1:00:00\n1:00:01\n",
       {{10000 * k_ms, 20000 * k_ms}, {3600000 * k_ms, 3601000 * k_ms}},
       ""},
      {"a mark alone", "25", "0:00:10.00\n0:00:20.00\n", {{10000 * k_ms, 20000 * k_ms}}, ""},
  };
  for (const list_case& c : cases) check(c);
}

// At 25 the frames of a second run from 0 to 24, so .25 is refused.
TEST(VdrMarks, BadMarksAreNamedWithTheirLine) {
  const list_case cases[] = {
      {"no rate",
       nullptr,
       "0:02:00.12 start\n0:03:07.10 end\n",
       {},
       "rec.marks:1: mark 0:02:00.12 counts frames and needs --fps"},
      {"truncated",
       "25",
       "0:02:00.12 start\n0:03:07.10 end\n0:04:00.00 start\n",
       {},
       "rec.marks:3: mark 0:04:00.00 starts a break that no mark ends"},
      {"backwards",
       "25",
       "0:02:00.12 start\n0:02:00.11 end\n",
       {},
       "rec.marks:2: mark 0:02:00.11 is before the mark before it"},
      {"a frame beyond its second",
       "25",
       "0:02:00.25 start\n",
       {},
       "rec.marks:1: mark 0:02:00.25 has a frame beyond its second at --fps"},
      {"minutes beyond 59",
       "25",
       "0:60:00.00 start\n",
       {},
       "rec.marks:1: mark 0:60:00.00 is not a time"},
      {"enormous",
       "25",
       "9999999999:00:00.00 start\n",
       {},
       "rec.marks:1: mark 9999999999:00:00.00 is too large"},
      {"not a mark",
       "25",
       "0:02:00.12 start\n-0:03:07.10 end\n",
       {},
       "rec.marks:2: expected a mark H:MM:SS.FF, found -0:03:07.10"},
  };
  for (const list_case& c : cases) check(c);
}

TEST(VdrMarks, OnlyAMarkThatIsNoEdlTimePairStartsMarks) {
  // Two times on the line make it an EDL's.
  check(
      {"an EDL line", nullptr, "0:02:00.12 0:03:07.10 3\n", {{120120 * k_ms, 187100 * k_ms}}, ""});
  // Frames are optional, but hours, two-digit minutes and seconds are needed, and a dot must have
  // digits after it.
  EXPECT_TRUE(looks_like_vdr_mark("0:02:00.12 start"));
  EXPECT_TRUE(looks_like_vdr_mark("12:02:00"));
  EXPECT_FALSE(looks_like_vdr_mark("0:02:00.12 0:03:07 3"));
  EXPECT_FALSE(looks_like_vdr_mark("02:00.12 start"));
  EXPECT_FALSE(looks_like_vdr_mark("0:2:00.12 start"));
  EXPECT_FALSE(looks_like_vdr_mark("0:02:00. start"));
  // Forcing the format overrides detection: .12 is now 12 frames (480 ms) instead of 120 ms, and
  // the second time on the line is ignored, so the next line ends the break.
  check(
      {"forced", "25", "0:02:00.12 0:03:07.10\n0:04:00.00\n", {{120480 * k_ms, 240000 * k_ms}}, ""},
      list_format::vdr);
}

}  // namespace

}  // namespace commercial
