// FFmpeg metadata chapters read through the break list reader.
#include "commercial/core/lists/ffmetadata_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commercial/core/lists/break_list.h"
#include "commercial/testing/break_list_testing.h"

namespace commercial {

namespace {

// Each test below feeds whole lists as text through here, and list_case holds a label, the list,
// the breaks expected and the error expected, "" for none. The file name is fixed because the
// expected errors begin with it, as in "rec.ffmeta:2: ...". The format stays automatic unless a
// test passes one, so most cases also depend on the header line being recognised.
void check(const list_case& c, list_format format = list_format::automatic) {
  check_list(c, "rec.ffmeta", format);
}

const std::string k_chapter_1_100 = "[CHAPTER]\nTIMEBASE=1/100\n";

// START and END are scaled by the chapter's time base: 12048 at 1/100 is 120.48 s, hence 120480
// ms. TIMEBASE may come last, as in the CR LF case, so the counts can only be turned into times
// once the section ends. At 1/3, START=1 is 333333333.3 ns and goes up to 333333334, while END=2
// is 666666666.7 ns and goes down to 666666666, which keeps the break inside the chapter. An
// escaped "=" belongs to the key, so "ti\=tle" is no title, and the line feed of a continued value
// stays in it, so "Commer", line feed, "cial" does not begin with "Commercial".
TEST(FfmetadataList, ChaptersTitledCommercialAreBreaksEndIncluded) {
  const list_case cases[] = {
      {"what comskip writes",
       ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/100\nSTART=0\nEND=12048\ntitle=Show Segment\n"
       "[CHAPTER]\nTIMEBASE=1/100\nSTART=12048\nEND=18744\ntitle=Commercial Segment\n"
       "[CHAPTER]\nTIMEBASE=1/100\nSTART=18744\nEND=30000\ntitle=Show Segment\n",
       {{120480 * k_ms, 187440 * k_ms}},
       ""},
      {"what --list=ffmetadata writes",
       ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000000000\nSTART=0\nEND=5\ntitle=Show\n"
       "[CHAPTER]\nTIMEBASE=1/1000000000\nSTART=5\nEND=9\ntitle=Commercial\n",
       {{5, 9}},
       ""},
      {"global metadata, streams, comments, CR LF and any order of keys",
       "\xEF\xBB\xBF;FFMETADATA1\r\ntitle=Commercial break\r\n; a comment\r\n# another\r\n"
       "[STREAM]\r\ntitle=Commercial\r\n[CHAPTER]\r\ntitle=Commercials\r\nEND=3\r\nSTART=2\r\n"
       "TIMEBASE=1/2\r\n",
       {{1000 * k_ms, 1500 * k_ms}},
       ""},
      {"no TIMEBASE counts nanoseconds",
       ";FFMETADATA1\n[CHAPTER]\nSTART=7\nEND=8\ntitle=Commercial\n",
       {{7, 8}},
       ""},
      {"a time base of thirds rounds inward",
       ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/3\nSTART=1\nEND=2\ntitle=Commercial\n",
       {{333333334, 666666666}},
       ""},
      {"escaped characters and a continued title",
       ";FFMETADATA1\n[CHAPTER]\nSTART=1\nEND=2\nti\\=tle=Commercial\ntitle=Commer\\\ncial\n"
       "[CHAPTER]\nSTART=3\nEND=4\nTITLE=Commercial\\;1\n",
       {{3, 4}},
       ""},
      {"a title that only contains the word",
       ";FFMETADATA1\n[CHAPTER]\nSTART=1\nEND=2\ntitle=Not Commercial\n",
       {},
       ""},
      {"the header alone", ";FFMETADATA1\n", {}, ""},
  };
  for (const list_case& c : cases) check(c);
}

TEST(FfmetadataList, BadChaptersAreNamedWithTheirLine) {
  const list_case cases[] = {
      {"truncated before END",
       ";FFMETADATA1\n" + k_chapter_1_100 + "START=5\n",
       {},
       "rec.ffmeta:2: the chapter has no END"},
      {"no START",
       ";FFMETADATA1\n\n" + k_chapter_1_100 + "END=5\n[CHAPTER]\n",
       {},
       "rec.ffmeta:3: the chapter has no START"},
      {"backwards",
       ";FFMETADATA1\n" + k_chapter_1_100 + "START=5\nEND=4\n",
       {},
       "rec.ffmeta:2: the chapter's END 4 is before its START 5"},
      {"negative",
       ";FFMETADATA1\n" + k_chapter_1_100 + "START=-5\n",
       {},
       "rec.ffmeta:4: START -5 is negative"},
      {"enormous",
       ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1000/1\nSTART=0\nEND=9223372036854775807\n",
       {},
       "rec.ffmeta:2: the chapter's END 9223372036854775807 is too large"},
      {"beyond 64 bits",
       ";FFMETADATA1\n" + k_chapter_1_100 + "START=99999999999999999999\n",
       {},
       "rec.ffmeta:4: START 99999999999999999999 is not a whole number"},
      {"a fraction",
       ";FFMETADATA1\n" + k_chapter_1_100 + "START=1.5\n",
       {},
       "rec.ffmeta:4: START 1.5 is not a whole number"},
      {"bad time base",
       ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/0\n",
       {},
       "rec.ffmeta:3: TIMEBASE 1/0 is not NUM/DEN, two whole numbers above 0"},
      {"two STARTs",
       ";FFMETADATA1\n[CHAPTER]\nSTART=1\nSTART=2\n",
       {},
       "rec.ffmeta:4: a second START in one chapter"},
      {"no equals sign",
       ";FFMETADATA1\n[CHAPTER]\nSTART 1\n",
       {},
       "rec.ffmeta:3: expected KEY=VALUE, found START 1"},
      {"a broken section",
       ";FFMETADATA1\n[CHAPTER\n",
       {},
       "rec.ffmeta:2: expected [SECTION], found [CHAPTER"},
      {"truncated in a continued value",
       ";FFMETADATA1\n[CHAPTER]\ntitle=a\\\n",
       {},
       "rec.ffmeta:3: the list ends inside a value continued with a backslash"},
  };
  for (const list_case& c : cases) check(c);
}

// "title=" and a value of size bytes in all, ending with a backslash.
std::string continued_title(std::size_t size) {
  // Six bytes of "title=" and the backslash make the 7 taken off, so size must be at least 7; a
  // smaller one would wrap round, being unsigned. The line feed at the end is not part of size.
  return "title=" + std::string(size - 7, 'a') + "\\\n";
}

TEST(FfmetadataList, ContinuedValueIsOneLineWithTheLimitOfEveryLine) {
  const std::string head = ";FFMETADATA1\n[CHAPTER]\nSTART=1\nEND=2\n";
  // Lines 5 and 6 of 2,000 bytes and the line feed between them: 4,001
  // bytes, so that a line feed and a line 7 of 94 bytes make 4,096.
  const std::string two_lines = continued_title(2000) + std::string(1999, 'b') + "\\\n";
  const list_case cases[] = {
      {"4096 bytes in three lines", head + two_lines + std::string(94, 'c') + "\n", {}, ""},
      {"4097 bytes in three lines",
       head + two_lines + std::string(95, 'c') + "\n",
       {},
       "rec.ffmeta:7: line is longer than 4096 bytes"},
      {"a Commercial title continued to 4096 bytes",
       head + "title=Commercial\\\n" + std::string(4096 - 18, 'x') + "\n",
       {{1, 2}},
       ""},
      {"a backslash a line from the limit on",
       head + continued_title(4096) + "\\\n\\\n",
       {},
       "rec.ffmeta:6: line is longer than 4096 bytes"},
  };
  for (const list_case& c : cases) check(c);
}

TEST(FfmetadataList, EndlessContinuedValueIsRefusedWhereItPassesTheLimit) {
  // Lines of a backslash alone, each adding two bytes to the value.
  std::string text = ";FFMETADATA1\n[CHAPTER]\ntitle=\\\n";
  for (int i = 0; i < 3000; ++i) text += "\\\n";
  check({"backslashes", text, {}, "rec.ffmeta:2048: line is longer than 4096 bytes"});
}

TEST(FfmetadataList, ForcedFormatNeedsItsHeader) {
  // Naming the format skips recognition, so the first line goes to the metadata reader, which
  // reports the header it expected.
  check({"no header",
         "[CHAPTER]\nSTART=1\nEND=2\n",
         {},
         "rec.ffmeta:1: expected ;FFMETADATA1, found [CHAPTER]"},
        list_format::ffmetadata);
  check({"header", ";FFMETADATA1\n[CHAPTER]\nSTART=1\nEND=2\ntitle=Commercial\n", {{1, 2}}, ""},
        list_format::ffmetadata);
  // Without the header the lines are an EDL's.
  check({"no header, not forced",
         "[CHAPTER]\n",
         {},
         "rec.ffmeta:1: expected START END [ACTION], found 1 field"});
}

}  // namespace

}  // namespace commercial
