// VDR marks read through the break list reader.
#include "commercial/core/lists/vdr_marks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commercial/core/lists/break_list.h"
#include "commercial/testing/break_list_testing.h"

namespace commercial {

namespace {

void check(const list_case& c, list_format format = list_format::automatic) {
  check_list(c, "rec.marks", format);
}

TEST(VdrMarks, PairsOfMarksAreBreaksWithFramesAtTheRate) {
  const list_case cases[] = {
      {"as comskip writes it at 25",
       "0:02:00.12 start\n0:03:07.10 end\n",
       {{120480 * k_ms, 187400 * k_ms}},
       "",
       "25"},
      {"at 30000/1001, CR LF and blank lines",
       "\r\n0:00:01.01 start\r\n\r\n0:00:02.29 end\r\n",
       {{1033366667, 2967633333}},
       "",
       "30000/1001"},
      {"no frames need no rate",
       "0:00:10\n0:00:20 whatever\n1:00:00\n1:00:01\n",
       {{10000 * k_ms, 20000 * k_ms}, {3600000 * k_ms, 3601000 * k_ms}},
       ""},
      {"a mark alone", "0:00:10.00\n0:00:20.00\n", {{10000 * k_ms, 20000 * k_ms}}, "", "25"},
  };
  for (const list_case& c : cases) check(c);
}

TEST(VdrMarks, BadMarksAreNamedWithTheirLine) {
  const list_case cases[] = {
      {"no rate",
       "0:02:00.12 start\n0:03:07.10 end\n",
       {},
       "rec.marks:1: mark 0:02:00.12 counts frames and needs --fps"},
      {"truncated",
       "0:02:00.12 start\n0:03:07.10 end\n0:04:00.00 start\n",
       {},
       "rec.marks:3: mark 0:04:00.00 starts a break that no mark ends",
       "25"},
      {"backwards",
       "0:02:00.12 start\n0:02:00.11 end\n",
       {},
       "rec.marks:2: mark 0:02:00.11 is before the mark before it",
       "25"},
      {"a frame beyond its second",
       "0:02:00.25 start\n",
       {},
       "rec.marks:1: mark 0:02:00.25 has a frame beyond its second at --fps",
       "25"},
      {"minutes beyond 59",
       "0:60:00.00 start\n",
       {},
       "rec.marks:1: mark 0:60:00.00 is not a time",
       "25"},
      {"enormous",
       "9999999999:00:00.00 start\n",
       {},
       "rec.marks:1: mark 9999999999:00:00.00 is too large",
       "25"},
      {"not a mark",
       "0:02:00.12 start\n-0:03:07.10 end\n",
       {},
       "rec.marks:2: expected a mark H:MM:SS.FF, found -0:03:07.10",
       "25"},
  };
  for (const list_case& c : cases) check(c);
}

TEST(VdrMarks, OnlyAMarkThatIsNoEdlTimePairStartsMarks) {
  // Two times on the line make it an EDL's.
  check({"an EDL line", "0:02:00.12 0:03:07.10 3\n", {{120120 * k_ms, 187100 * k_ms}}, ""});
  EXPECT_TRUE(looks_like_vdr_mark("0:02:00.12 start"));
  EXPECT_TRUE(looks_like_vdr_mark("12:02:00"));
  EXPECT_FALSE(looks_like_vdr_mark("0:02:00.12 0:03:07 3"));
  EXPECT_FALSE(looks_like_vdr_mark("02:00.12 start"));
  EXPECT_FALSE(looks_like_vdr_mark("0:2:00.12 start"));
  EXPECT_FALSE(looks_like_vdr_mark("0:02:00. start"));
  check(
      {"forced", "0:02:00.12 0:03:07.10\n0:04:00.00\n", {{120480 * k_ms, 240000 * k_ms}}, "", "25"},
      list_format::vdr);
}

}  // namespace

}  // namespace commercial
