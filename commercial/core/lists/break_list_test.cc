/*
 * Checks how break lists in EDL and Comskip form become sorted, merged spans of nanoseconds, and
 * which exact message a bad list gives. Tests without options go through two helpers, one
 * expecting a list and one a failure; those that vary the frame rate or the format build their own
 * options and call parse_break_list directly. Feeding in pieces is checked on break_list_reader
 * itself, where finish must follow the last feed, since it takes the unended last line, sorts and
 * merges. Expected spans hold both ends, with a start rounded up and an end rounded down to whole
 * nanoseconds.
 */
#include "commercial/core/lists/break_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace commercial {

namespace {

// Nanoseconds in a second, the unit of the expected spans.
constexpr std::int64_t k_s = 1000000000;

// As pairs, the spans of a list can be compared whole with == and are printed by GoogleTest when
// they differ.
std::vector<std::pair<std::int64_t, std::int64_t>> spans_of(const break_list& list) {
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
  for (const time_span& s : list.breaks) spans.emplace_back(s.first, s.last);
  return spans;
}

// Reads with default options, so the format is recognised from the content and no --fps is given.
// EXPECT does not stop the test: after a failed read the list comes back empty, because the reader
// hands its list over only on success.
break_list parsed(const std::string& text) {
  break_list list;
  std::string error;
  EXPECT_TRUE(parse_break_list(text, "breaks.edl", list, error)) << error;
  return list;
}

// The counterpart of parsed for lists that must be refused. If the list is read after all, the
// error stays "", so the caller's comparison fails as well.
std::string error_of(const std::string& text, const std::string& name = "breaks.edl") {
  break_list list;
  std::string error;
  EXPECT_FALSE(parse_break_list(text, name, list, error));
  return error;
}

using spans = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Times mix plain seconds, MM:SS and HH:MM:SS: 10:00 is 600 s, and 1:00:01.000000001 is 3601 s and
// one nanosecond. The last comment has no line feed, so finish takes it. Comments and blank lines
// are not counted as skipped.
TEST(BreakList, EdlLinesInBothTimeFormsWithCommentsBlanksAndCrlf) {
  const break_list list = parsed(
      "## made by hand\r\n"
      "\r\n"
      "120.52\t182.55\t3\r\n"
      "  10:00   10:30.5  0  \n"
      "\t\n"
      "1:00:00 1:00:01.000000001 3\n"
      "## the end");
  EXPECT_EQ(spans_of(list), (spans{{120520000000, 182550000000},
                                   {600 * k_s, 630500000000},
                                   {3600 * k_s, 3601 * k_s + 1}}));
  EXPECT_EQ(list.skipped, 0u);
}

// The three skipped lines are the mute, the scene marker and the line of two fields. That last one
// is no fault here because other lines carry an action.
TEST(BreakList, OnlyCutsAndCommercialBreaksAreBreaks) {
  const break_list list = parsed("1 2 0\n3 4 1\n5 6 2\n7 8 3\n9 10\n");
  EXPECT_EQ(spans_of(list), (spans{{1 * k_s, 2 * k_s}, {7 * k_s, 8 * k_s}}));
  EXPECT_EQ(list.skipped, 3u);
}

// The first four spans in order of start overlap or touch: 10-20, 15-30, 30-31, then one that
// starts a nanosecond after 31 s, so they join as 10-32. 41-42 lies inside 40-45, whose later end
// must survive.
TEST(BreakList, UnsortedAndOverlappingBreaksAreMerged) {
  const break_list list =
      parsed("50 60 3\n10 20 3\n15 30 0\n30 31 3\n31.000000001 32 3\n40 45 3\n41 42 3\n");
  EXPECT_EQ(spans_of(list),
            (spans{{10 * k_s, 32 * k_s}, {40 * k_s, 45 * k_s}, {50 * k_s, 60 * k_s}}));
}

// Nothing but line feeds or a byte order mark never leaves the reader's head, so finish has to
// choose line reading itself. A frame list is complete once its dashes are read, even without
// entries.
TEST(BreakList, EmptyListsHoldNoBreaks) {
  for (const char* text : {"", "\n\n", "## nothing\n", "\xEF\xBB\xBF",
                           "FILE PROCESSING COMPLETE 100 FRAMES AT 2500\n---\n"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parsed(text).breaks.empty());
  }
}

// The first break lies between 1000000000 and 1000000001 ns: its start rounds up to the latter and
// its end down to the former, which leaves an empty span to drop. With 5 5 both ends are the same
// whole nanosecond, and since ends are inclusive that span stays.
TEST(BreakList, BreakWithinOneNanosecondHoldsNoRecordButIsNoError) {
  EXPECT_TRUE(parsed("1.0000000001 1.0000000002 3\n").breaks.empty());
  EXPECT_EQ(spans_of(parsed("5 5 3\n")), (spans{{5 * k_s, 5 * k_s}}));
}

TEST(BreakList, ComskipFrameListAtItsRate) {
  const break_list list = parsed(
      "\xEF\xBB\xBF"
      "FILE PROCESSING COMPLETE   7623 FRAMES AT  2500\r\n"
      "-------------------\r\n"
      "3013\t4612\r\n"
      "7622\t7623\r\n");
  // Frames count from 1: frame 3013 is at 3012 / 25 s.
  // The closing entry at the last frame is no break.
  EXPECT_EQ(spans_of(list), (spans{{120480000000, 184440000000}}));
  EXPECT_EQ(list.closing_entry_line, 4u);
  // 29.97 frames per second: each end on its own side of the exact time.
  EXPECT_EQ(spans_of(parsed("FILE PROCESSING COMPLETE 9000 FRAMES AT 2997\n---\n3613 5472\n")),
            (spans{{120520400000, 182549033333}}));
}

// Frame 1 is at 0 s and frame 1001 a thousand frames later, at the rate
// Comskip timed the frames by: its header cuts N x 1000/1001 to hundredths.
TEST(BreakList, FramesCountFromOneAtTheRateComskipTimedThem) {
  // Where a frame falls between two nanoseconds, the pair holds its time rounded up and then down,
  // so first exceeds last by one. At 2997, frame 1001 lies at 1000 x 1001 / 30000 = 33.3666... s,
  // giving 33366666667 and 33366666666. 2990 is no cut N x 1000/1001 rate and is taken as exactly
  // 29.9.
  struct rate_case {
    const char* hundredths;
    time_span frame_1001;  // [first, last] of frame 1001
    time_span frame_0;     // one frame before frame 1
    std::int64_t frame_1000001_last;
  };
  const rate_case cases[] = {
      {"2500", {40000000000, 40000000000}, {-40000000, -40000000}, 40000000000000},
      {"2997", {33366666667, 33366666666}, {-33366666, -33366667}, 33366666666666},
      {"2397", {41708333334, 41708333333}, {-41708333, -41708334}, 41708333333333},
      {"5994", {16683333334, 16683333333}, {-16683333, -16683334}, 16683333333333},
      {"2990", {33444816054, 33444816053}, {-33444816, -33444817}, 33444816053511},
      {"5000", {20000000000, 20000000000}, {-20000000, -20000000}, 20000000000000},
  };
  for (const rate_case& c : cases) {
    SCOPED_TRACE(c.hundredths);
    const std::string header =
        std::string("FILE PROCESSING COMPLETE 5000 FRAMES AT ") + c.hundredths + "\n---\n";
    // Frame 1001 serves first as an end, then as a start, to check both directions of rounding.
    // Frame 1000001 is far past the header's 5000 frames, which does not limit the entries.
    EXPECT_EQ(spans_of(parsed(header + "1 1001\n")), (spans{{0, c.frame_1001.last}}));
    EXPECT_EQ(spans_of(parsed(header + "1001 1000001\n")),
              (spans{{c.frame_1001.first, c.frame_1000001_last}}));
    // Frame 0 alone lies between two whole nanoseconds at most rates.
    const break_list before = parsed(header + "0 0\n");
    // Only 2500 and 5000 put frame 0 on a whole nanosecond, at -40 ms and -20 ms. The span before
    // record 1 is kept there; at the other rates it is empty and dropped.
    if (c.frame_0.first <= c.frame_0.last) {
      EXPECT_EQ(spans_of(before), (spans{{c.frame_0.first, c.frame_0.last}}));
    } else {
      EXPECT_TRUE(before.breaks.empty());
    }
  }
}

// Comskip ends its frame list with an entry of one or two frames at the
// last frame; only the last entry, ending at the header's count, is one.
TEST(BreakList, TheClosingEntryAtTheLastFrameIsSkipped) {
  struct closing_case {
    const char* entries;
    std::uint64_t closing_line;  // 0: none skipped
    std::size_t breaks;
  };
  const closing_case cases[] = {
      {"10 20\n99 100\n", 4, 1},  {"10 20\n100 100\n", 4, 1},  {"99 100\n", 3, 0},
      {"10 20\n98 100\n", 0, 2},  {"99 100\n10 20\n", 0, 2},   {"10 20\n98 99\n", 0, 2},
      {"10 20\n100 101\n", 0, 2}, {"10 20\n99 100\n\n", 4, 1},
  };
  for (const closing_case& c : cases) {
    SCOPED_TRACE(c.entries);
    const break_list list =
        parsed(std::string("FILE PROCESSING COMPLETE 100 FRAMES AT 2500\n---\n") + c.entries);
    EXPECT_EQ(list.closing_entry_line, c.closing_line);
    EXPECT_EQ(list.breaks.size(), c.breaks);
    EXPECT_EQ(list.skipped, 0u);
  }
  // The notes depend only on the two fields, so a list filled by hand is enough. The count of
  // skipped lines comes before the closing entry.
  break_list list;
  list.closing_entry_line = 4;
  EXPECT_EQ(break_list_notes("rec.txt", list),
            "*** NOTE: rec.txt:4: skipped the closing entry at the last frame, which is not a "
            "break\n");
  list.skipped = 2;
  EXPECT_EQ(break_list_notes("rec.txt", list),
            "*** NOTE: rec.txt: skipped 2 lines that are not breaks (mute, scene marker or two "
            "fields)\n*** NOTE: rec.txt:4: skipped the closing entry at the last frame, which is "
            "not a break\n");
  EXPECT_EQ(break_list_notes("rec.txt", break_list{}), "");
  // A list read without its header has no frame count, so no closing entry.
  break_list_options options;
  options.format = list_format::comskip;
  options.rate = frame_rate{25, 1};
  options.rate_text = "25";
  // The reader's frame count starts at 0, so an entry that ends at frame 0 would pass for the
  // closing one if a missing header were taken as a count of 0. At 25 frames per second frame 0 is
  // a whole nanosecond, so 0 0 still makes a span and both entries count as breaks.
  for (const char* text : {"10 20\n0 0\n", "10 20\n0 1\n"}) {
    SCOPED_TRACE(text);
    std::string error;
    break_list headerless;
    ASSERT_TRUE(parse_break_list(text, "rec.txt", headerless, error, options)) << error;
    EXPECT_EQ(headerless.closing_entry_line, 0u);
    EXPECT_EQ(headerless.breaks.size(), 2u);
  }
}

// A list and the whole message it must give, shared by the tests of refused lists.
struct error_case {
  std::string text;
  std::string error;
};

TEST(BreakList, BadLinesAreNamedWithTheListAndTheLine) {
  const error_case cases[] = {
      {"10 20 3\n\n## c\n1 2 3\n5 6 3\n7 8 3\n30 12.5 3\n",
       "breaks.edl:7: end 12.5 is before start 30"},
      {"1 2 3 4\n", "breaks.edl:1: expected START END [ACTION], found 4 fields"},
      {"hello\n", "breaks.edl:1: expected START END [ACTION], found 1 field"},
      {"1 2 4\n", "breaks.edl:1: action 4 is not 0, 1, 2 or 3"},
      {"1 2 x\n", "breaks.edl:1: action x is not 0, 1, 2 or 3"},
      {"1,5 2 3\n", "breaks.edl:1: start 1,5 is not a time"},
      {"1 1:75 3\n", "breaks.edl:1: end 1:75 is not a time"},
      {"#100 #200 3\n", "breaks.edl:1: start #100 counts frames and needs --fps"},
      {"1 99999999999 3\n", "breaks.edl:1: end 99999999999 is too large"},
      {"1 2 3\r\r\n", "breaks.edl:1: action 3? is not 0, 1, 2 or 3"},
      {"5\x01 6 3\n", "breaks.edl:1: start 5? is not a time"},
      {"1 2 3\n" + std::string(5000, '7') + "\n", "breaks.edl:2: line is longer than 4096 bytes"},
      {"FILE PROCESSING COMPLETE 100 FRAMES AT 0\n---\n1\t2\n",
       "breaks.edl:1: the frame rate is 0"},
      {"FILE PROCESSING COMPLETE 100 FRAMES\n---\n",
       "breaks.edl:1: expected FILE PROCESSING COMPLETE <frames> FRAMES AT <frames per second x "
       "100>"},
      {"-------------------\n3013\t4612\n",
       "breaks.edl:1: a frame list without its FILE PROCESSING COMPLETE line"},
      {"FILE PROCESSING COMPLETE 100 FRAMES AT 2500\n3013\t4612\n",
       "breaks.edl:2: expected the line of dashes after the frame list header"},
      {"FILE PROCESSING COMPLETE 100 FRAMES AT 2500\n",
       "breaks.edl:2: the frame list ends before its line of dashes"},
      {"FILE PROCESSING COMPLETE 100 FRAMES AT 2500\n---\n20\t10\n",
       "breaks.edl:3: end frame 10 is before start frame 20"},
      {"FILE PROCESSING COMPLETE 100 FRAMES AT 2500\n---\n1.5\t10\n",
       "breaks.edl:3: start frame 1.5 is not a frame number"},
      {"FILE PROCESSING COMPLETE 100 FRAMES AT 2500\n---\n1\t2\t3\n",
       "breaks.edl:3: expected START<TAB>END frame numbers, found 3 fields"},
      {"FILE PROCESSING COMPLETE 100 FRAMES AT 1\n---\n1\t99999999999999999\n",
       "breaks.edl:3: end frame 99999999999999999 is too large"},
  };
  for (const error_case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(error_of(c.text), c.error);
  }
  // A long word is cut to 40 characters and three dots in the message, and the list's name is used
  // just as given.
  EXPECT_EQ(error_of(std::string(60, 'x') + " 1 3\n", "(standard input)"),
            "(standard input):1: start " + std::string(40, 'x') + "... is not a time");
}

// Lines of two fields alone name nothing: such a list is a Comskip frame
// list that lost its header far more often than an EDL. Beside any line
// with an action they are skipped, and mutes or scene markers alone are a
// list of no breaks.
TEST(BreakList, TwoFieldLinesAloneAreNotABreakList) {
  const std::string headless =
      "breaks.edl:1: not a break list (a Comskip frame list needs its \"FILE PROCESSING COMPLETE\" "
      "line)";
  const error_case cases[] = {
      {"3013\t4612\n", headless},
      {"3013\t4612\r\n7622\t7623\r\n", headless},
      {"\xEF\xBB\xBF"
       "3013\t4612",
       headless},
      {"## x\n\n3013\t4612\n5 6\n",
       "breaks.edl:3: not a break list (a Comskip frame list needs its \"FILE PROCESSING "
       "COMPLETE\" line)"},
      {"1 2\n3 4 7\n", "breaks.edl:2: action 7 is not 0, 1, 2 or 3"},
  };
  for (const error_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(error_of(c.text), c.error);
  }
  struct accepted_case {
    std::string text;
    std::uint64_t skipped;
    std::size_t breaks;
  };
  // Actions 1 and 2 are enough to show that the list is an EDL, whether they stand before or after
  // the line of two fields.
  const accepted_case accepted[] = {
      {"1 2 1\n", 1, 0},      {"1 2 2\n3 4 1\n", 2, 0}, {"1 2\n3 4 2\n", 2, 0},
      {"3 4 1\n1 2\n", 2, 0}, {"1 2\n5 6 3\n", 1, 1},
  };
  for (const accepted_case& c : accepted) {
    SCOPED_TRACE(c.text);
    const break_list list = parsed(c.text);
    EXPECT_EQ(list.skipped, c.skipped);
    EXPECT_EQ(list.breaks.size(), c.breaks);
  }
}

TEST(BreakList, LongCommentsAreComments) {
  // The comment is recognised from its first 4096 bytes; the rest is dropped up to the line feed,
  // and the next line is read as usual.
  EXPECT_TRUE(parsed("## " + std::string(100000, 'c') + "\n1 2 3\n").breaks.size() == 1);
}

// 4096 bytes are a line; one more, a carriage return or a byte order mark
// included, is refused, wherever the line stands and whatever fills it.
TEST(BreakList, LinesPastTheLimitAreRefused) {
  // Five bytes of fields, these 4090 blanks and one more make exactly 4096. The length is taken
  // before blanks, the CR or the byte order mark are removed, so 5 + 4090 + 1 + CR is 4097 and
  // refused, and so is a line of blanks alone. A long ## line is refused in a frame list, which
  // has no comments.
  const std::string full(4090, ' ');
  EXPECT_EQ(spans_of(parsed("1 2 3" + full + " \n")), (spans{{1 * k_s, 2 * k_s}}));
  const error_case cases[] = {
      {"1 2 3" + full + "  \n", "breaks.edl:1: line is longer than 4096 bytes"},
      {"1 2 3" + full + " \r\n", "breaks.edl:1: line is longer than 4096 bytes"},
      {"\xEF\xBB\xBF"
       "1 2 3" +
           full.substr(1),
       "breaks.edl:1: line is longer than 4096 bytes"},
      {"## c\n\n" + std::string(4097, ' ') + "\n", "breaks.edl:3: line is longer than 4096 bytes"},
      {std::string(4097, '\0'), "breaks.edl:1: line is longer than 4096 bytes"},
      {"FILE PROCESSING COMPLETE 100 FRAMES AT 2500\n---\n## " + std::string(5000, 'c') + "\n",
       "breaks.edl:3: line is longer than 4096 bytes"},
  };
  for (const error_case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 8));
    EXPECT_EQ(error_of(c.text), c.error);
  }
}

// A line with no end in sight is refused as soon as it passes the limit,
// before its line feed comes (which it may never do, as from /dev/zero).
TEST(BreakList, LongLineFailsBeforeItsLineFeed) {
  break_list_reader reader("breaks.edl");
  // These 4096 bytes fill the line without passing the limit, so feed still accepts them; the
  // single byte after them is the one that fails.
  ASSERT_TRUE(reader.feed("1 2 3\n" + std::string(4096, '0')));
  EXPECT_FALSE(reader.feed("0"));
  EXPECT_EQ(reader.error(), "breaks.edl:2: line is longer than 4096 bytes");
  // A long comment is skipped to its line feed, in any pieces.
  break_list_reader comments("breaks.edl");
  // The first piece already passes the limit and is judged a comment, the second is dropped whole,
  // and the third ends the comment. 7 8 3 has no line feed and is read by finish.
  ASSERT_TRUE(comments.feed("## " + std::string(5000, 'c')));
  ASSERT_TRUE(comments.feed(std::string(5000, 'c')));
  ASSERT_TRUE(comments.feed(std::string(10, 'c') + "\n7 8 3"));
  break_list list;
  ASSERT_TRUE(comments.finish(list));
  EXPECT_EQ(spans_of(list), (spans{{7 * k_s, 8 * k_s}}));
}

// The reader takes its bytes in pieces of any size: every cut gives the
// same list.
TEST(BreakList, BytesFedInAnyPiecesGiveOneList) {
  const std::string text = "\xEF\xBB\xBF## x\r\n10 20 3\r\n00:30 00:40.25 0\r\n5 6 1\r\n50 55";
  const break_list whole = parsed(text);
  // Both ends are included, so an empty piece is fed first or last. Cuts 1 and 2 split the byte
  // order mark, and others fall between a CR and its LF or inside a number.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    break_list_reader reader("breaks.edl");
    ASSERT_TRUE(reader.feed(std::string_view(text).substr(0, cut)));
    ASSERT_TRUE(reader.feed(std::string_view(text).substr(cut)));
    break_list list;
    ASSERT_TRUE(reader.finish(list));
    EXPECT_EQ(spans_of(list), spans_of(whole));
    EXPECT_EQ(list.skipped, 2u);  // the mute and the two-field line
  }
}

TEST(BreakList, AFrameListUsesItsHeaderRateAndFpsMustRoundToIt) {
  const std::string text = "FILE PROCESSING COMPLETE 9000 FRAMES AT 2997\n---\n2997 5994\n";
  // The error repeats --fps as it was typed, so 25/1 is not shortened to 25.
  struct fps_case {
    const char* fps;
    const char* error;  // empty: read, at the header's rate
  };
  const fps_case cases[] = {
      {"29.97", ""},
      {"30000/1001", ""},
      {"29.970", ""},
      {"30",
       "breaks.edl:1: the list's frame rate of 29.97 frames per second disagrees with --fps 30"},
      {"25/1",
       "breaks.edl:1: the list's frame rate of 29.97 frames per second disagrees with --fps 25/1"},
  };
  for (const fps_case& c : cases) {
    SCOPED_TRACE(c.fps);
    break_list_options options;
    options.rate = parse_frame_rate(c.fps);
    options.rate_text = c.fps;
    // Without a rate the reader would have nothing to compare with the header, and the agreeing
    // cases would pass without testing anything.
    ASSERT_TRUE(options.rate.has_value());
    break_list list;
    std::string error;
    const bool read = parse_break_list(text, "breaks.edl", list, error, options);
    EXPECT_EQ(error, c.error);
    if (!read) continue;
    // At 30000/1001, frame 2997 lies at 2996 x 1001 / 30000 = 99.96653333... s, rounded up. At
    // exactly 29.97 it would be 99.96663... s, so this also shows that --fps 29.97 does not
    // replace the header's rate.
    EXPECT_EQ(spans_of(list), (spans{{99966533334, 199966433333}}));
  }
  break_list_options options;
  options.rate = frame_rate{25, 1};
  options.rate_text = "25";
  break_list list;
  std::string error;
  // The disagreement is found on the header line, before any dashes are needed. The message drops
  // the trailing zero: 2490 is shown as 24.9.
  EXPECT_FALSE(parse_break_list("FILE PROCESSING COMPLETE 9 FRAMES AT 2490\n", "rec.txt", list,
                                error, options));
  EXPECT_EQ(error,
            "rec.txt:1: the list's frame rate of 24.9 frames per second disagrees with --fps 25");
}

// A --fps agrees with the header that --list=comskip writes for it (its
// frames per second times 100, cut to a whole number) and with the one it
// rounds to; the list is read at the header's rate either way.
TEST(BreakList, AFrameListHeaderAgreesWithTheFpsItIsWrittenForOrRoundsTo) {
  struct header_case {
    const char* fps;
    std::vector<const char*> agreeing;  // headers, frames per second x 100
    // Headers that disagree, with the rate as the message gives it.
    std::vector<std::pair<const char*, const char*>> disagreeing;
  };
  // 24000/1001 is 2397.6 hundredths, which cuts to 2397 and rounds to 2398, so both agree; 12.495
  // gives 1249.5, and the half rounds up to 1250. 0.004 gives 0.4, where cutting and rounding both
  // end at 0, a rate no header may have; the header that agrees is 1.
  const header_case cases[] = {
      {"25", {"2500"}, {{"2499", "24.99"}, {"2501", "25.01"}}},
      {"29.97", {"2997"}, {{"2996", "29.96"}, {"2998", "29.98"}}},
      {"30000/1001", {"2997"}, {{"2996", "29.96"}, {"2998", "29.98"}}},
      {"24000/1001", {"2397", "2398"}, {{"2396", "23.96"}, {"2399", "23.99"}}},
      {"23.976", {"2397", "2398"}, {{"2396", "23.96"}, {"2399", "23.99"}}},
      {"12.499", {"1249", "1250"}, {{"1248", "12.48"}, {"1251", "12.51"}}},
      {"12.495", {"1249", "1250"}, {{"1248", "12.48"}, {"1251", "12.51"}}},
      {"59.94", {"5994"}, {{"5993", "59.93"}, {"5995", "59.95"}}},
      {"60000/1001", {"5994"}, {{"5993", "59.93"}, {"5995", "59.95"}}},
      {"50", {"5000"}, {{"4999", "49.99"}, {"5001", "50.01"}}},
      {"0.004", {"1"}, {{"2", "0.02"}}},
  };
  for (const header_case& c : cases) {
    SCOPED_TRACE(c.fps);
    break_list_options options;
    options.rate = parse_frame_rate(c.fps);
    options.rate_text = c.fps;
    ASSERT_TRUE(options.rate.has_value());
    for (const char* header : c.agreeing) {
      SCOPED_TRACE(header);
      const std::string text =
          std::string("FILE PROCESSING COMPLETE 9000 FRAMES AT ") + header + "\n---\n2 1001\n";
      break_list list;
      std::string error;
      EXPECT_TRUE(parse_break_list(text, "rec.txt", list, error, options)) << error;
      // Reading the same text without --fps must give the same spans, which shows that the times
      // come from the header.
      EXPECT_EQ(spans_of(list), spans_of(parsed(text)));
    }
    for (const auto& [header, rate] : c.disagreeing) {
      SCOPED_TRACE(header);
      break_list list;
      std::string error;
      EXPECT_FALSE(parse_break_list(
          std::string("FILE PROCESSING COMPLETE 9000 FRAMES AT ") + header + "\n---\n", "rec.txt",
          list, error, options));
      EXPECT_EQ(error, std::string("rec.txt:1: the list's frame rate of ") + rate +
                           " frames per second disagrees with --fps " + c.fps);
    }
  }
}

TEST(BreakList, AForcedFormatIsReadAsItsOwnFromTheFirstLine) {
  const frame_rate k_25{25, 1};
  struct forced_case {
    const char* label;
    list_format format;
    std::optional<frame_rate> rate;
    std::string text;
    spans expected;
    std::uint64_t skipped;
    std::string error;  // empty: read
  };
  // Frames count from 1 here: at 25, frames 26 and 51 lie at 1 s and 2 s. A line of dashes may
  // stand without its header. Named as an EDL, a list of two-field lines is read and merely
  // counted as skipped, where recognition would refuse it, and a Comskip header is just a line of
  // 7 fields.
  const forced_case cases[] = {
      {"comskip without its header",
       list_format::comskip,
       k_25,
       "26\t51\n101 126\n",
       {{1 * k_s, 2 * k_s}, {4 * k_s, 5 * k_s}},
       0,
       ""},
      {"comskip with dashes alone",
       list_format::comskip,
       k_25,
       "---\n26\t51\n",
       {{1 * k_s, 2 * k_s}},
       0,
       ""},
      {"comskip keeps its header's rate",
       list_format::comskip,
       std::nullopt,
       "FILE PROCESSING COMPLETE 100 FRAMES AT 5000\n---\n51 101\n",
       {{1 * k_s, 2 * k_s}},
       0,
       ""},
      {"comskip without a rate",
       list_format::comskip,
       std::nullopt,
       "\n25\t50\n",
       {},
       0,
       "breaks.edl:2: a frame list without its FILE PROCESSING COMPLETE line needs --fps"},
      {"comskip has no comments",
       list_format::comskip,
       k_25,
       "## made by hand\n",
       {},
       0,
       "breaks.edl:1: expected START<TAB>END frame numbers, found 4 fields"},
      {"edl of two fields alone", list_format::edl, std::nullopt, "1 2\n3 4\n", {}, 2, ""},
      {"edl has no header",
       list_format::edl,
       std::nullopt,
       "FILE PROCESSING COMPLETE 100 FRAMES AT 2500\n",
       {},
       0,
       "breaks.edl:1: expected START END [ACTION], found 7 fields"},
  };
  for (const forced_case& c : cases) {
    SCOPED_TRACE(c.label);
    break_list_options options;
    options.rate = c.rate;
    // Text for messages only: the case without a rate still fails for want of --fps, although this
    // is set.
    options.rate_text = "25";
    options.format = c.format;
    break_list list;
    std::string error;
    EXPECT_EQ(parse_break_list(c.text, "breaks.edl", list, error, options), c.error.empty());
    EXPECT_EQ(error, c.error);
    if (!c.error.empty()) continue;
    EXPECT_EQ(spans_of(list), c.expected);
    EXPECT_EQ(list.skipped, c.skipped);
  }
}

TEST(BreakList, FormatNamesOfTheCommandLine) {
  // Starting from automatic shows that the first call really stores a format. Names must match
  // exactly, in case and without blanks, and automatic itself cannot be named.
  list_format format = list_format::automatic;
  EXPECT_TRUE(parse_list_format("edl", format));
  EXPECT_EQ(format, list_format::edl);
  EXPECT_TRUE(parse_list_format("comskip", format));
  EXPECT_EQ(format, list_format::comskip);
  for (const char* name : {"", "EDL", "auto", "automatic", "comskip ", "txt"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(parse_list_format(name, format));
  }
}

TEST(BreakList, EdlFrameNumbersLieAtFrameOverRate) {
  struct frame_case {
    const char* label;
    const char* rate;  // nullptr: no --fps
    std::string text;
    spans expected;
    std::string error;  // empty: read
  };
  const frame_case cases[] = {
      {"frames at 25",
       "25",
       "#3012 #4686 3\n#0 #25 0\n",
       {{0, 1 * k_s}, {120480000000, 187440000000}},
       ""},
      {"frames at 30000/1001", "30000/1001", "#30000\t#60000\t3\n", {{1001 * k_s, 2002 * k_s}}, ""},
      {"a frame and a time", "25", "#25 2.5 3\n1 #50 3\n", {{1 * k_s, 2500000000}}, ""},
      {"bounds rounded inward", "30000/1001", "#1 #2 3\n", {{33366667, 66733333}}, ""},
      {"two fields are skipped", "25", "#1 #2\n#3 #4 2\n", {}, ""},
      {"no rate",
       nullptr,
       "10 20 3\n#3012 #4686 3\n",
       {},
       "breaks.edl:2: start #3012 counts frames and needs --fps"},
      {"no rate for the end",
       nullptr,
       "10 #4686 3\n",
       {},
       "breaks.edl:1: end #4686 counts frames and needs --fps"},
      {"backwards", "25", "#50 #25 3\n", {}, "breaks.edl:1: end #25 is before start #50"},
      {"backwards mixed", "25", "3 #50 3\n", {}, "breaks.edl:1: end #50 is before start 3"},
      {"negative", "25", "#-5 #25 3\n", {}, "breaks.edl:1: start #-5 is not a frame number"},
      {"bare", "25", "# #25 3\n", {}, "breaks.edl:1: start # is not a frame number"},
      {"enormous",
       "1/4294967295",
       "#0 #4294967296 3\n",
       {},
       "breaks.edl:1: end #4294967296 is too large"},
      {"beyond 64 bits",
       "25",
       "#0 #18446744073709551616 3\n",
       {},
       "breaks.edl:1: end #18446744073709551616 is not a frame number"},
  };
  for (const frame_case& c : cases) {
    SCOPED_TRACE(c.label);
    break_list_options options;
    if (c.rate != nullptr) {
      options.rate = parse_frame_rate(c.rate);
      options.rate_text = c.rate;
    }
    break_list list;
    std::string error;
    EXPECT_EQ(parse_break_list(c.text, "breaks.edl", list, error, options), c.error.empty());
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(spans_of(list), c.expected);
    }
  }
}

// A #FRAME word is a time: a first line of two time words is an EDL line
// whatever the form of its first, never a VDR mark with a comment.
TEST(BreakList, AnEdlLineOfAMarkShapedTimeAndAFrameIsAnEdlLine) {
  struct mixed_case {
    std::string text;
    spans expected;
    std::string error;  // empty: read
  };
  // At 25 frames per second #500 is 20 s and #1600 is 64 s, and the .12 is a fraction of a second.
  // A frame number too big to read still leaves the line an EDL's, so the EDL reader names the
  // fault. With two fields only, the usual refusal for a lost header applies.
  const mixed_case cases[] = {
      {"0:00:10 #500 3\n0:01:00 #1600 3\n", {{10 * k_s, 20 * k_s}, {60 * k_s, 64 * k_s}}, ""},
      {"0:00:01 #50 3\n", {{1 * k_s, 2 * k_s}}, ""},
      {"0:00:01.12 #50\t3\n", {{1120000000, 2 * k_s}}, ""},
      {"0:00:01 #99999999999999999999 3\n",
       {},
       "breaks.edl:1: end #99999999999999999999 is not a frame number"},
      {"0:00:01 #50\n",
       {},
       "breaks.edl:1: not a break list (a Comskip frame list needs its \"FILE PROCESSING "
       "COMPLETE\" line)"},
  };
  for (const mixed_case& c : cases) {
    SCOPED_TRACE(c.text);
    break_list_options options;
    options.rate = frame_rate{25, 1};
    options.rate_text = "25";
    break_list list;
    std::string error;
    EXPECT_EQ(parse_break_list(c.text, "breaks.edl", list, error, options), c.error.empty());
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(spans_of(list), c.expected);
    }
  }
}

TEST(BreakList, AMillionLinesAreRead) {
  std::string text;
  // Break i runs from 3i + 0.5 s to 3i + 1 s, leaving 2.5 s before the next, so none merge and the
  // count stays a million. The last starts at 3 x 999999 + 0.5 = 2999997.5 s.
  for (int i = 0; i < 1000000; ++i)
    text += std::to_string(3 * i) + ".5\t" + std::to_string(3 * i + 1) + "\t3\n";
  const break_list list = parsed(text);
  ASSERT_EQ(list.breaks.size(), 1000000u);
  EXPECT_EQ(list.breaks.back().first, 2999997500000000);
}

TEST(MergeTimeSpans, TouchingSpansBecomeOneAndTheLargestEndStays) {
  // Out of order on purpose. 2-3 lies inside 0-4 and must not shorten it, 5-6 touches it, and 8
  // and 9 join, while the missing 7 keeps the groups apart. The last two spans reach the largest
  // 64-bit value, where adding one to an end to test for touching would overflow.
  std::vector<time_span> s = {{9, 9},
                              {0, 4},
                              {5, 6},
                              {2, 3},
                              {8, 8},
                              {std::int64_t{1} << 62, INT64_MAX},
                              {INT64_MAX, INT64_MAX}};
  merge_time_spans(s);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].first, 0);
  EXPECT_EQ(s[0].last, 6);
  EXPECT_EQ(s[1].first, 8);
  EXPECT_EQ(s[1].last, 9);
  EXPECT_EQ(s[2].last, INT64_MAX);
}

}  // namespace

}  // namespace commercial
