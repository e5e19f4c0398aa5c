// mkvmerge simple chapters read through the break list reader.
#include "commercial/core/lists/simple_chapters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commercial/core/lists/break_list.h"
#include "commercial/testing/break_list_testing.h"

namespace commercial {

namespace {

void check(const list_case& c) { check_list(c, "rec.chapters"); }

const std::string k_pair =
    "CHAPTER01=00:02:00.013\nCHAPTER01NAME=Commercial starts\n"
    "CHAPTER02=00:03:07.440\nCHAPTER02NAME=Commercial ends\n";

TEST(SimpleChapters, StartsAndEndsInPairsAreBreaks) {
  const list_case cases[] = {
      {"as comskip writes it", k_pair, {{120013 * k_ms, 187440 * k_ms}}, ""},
      {"other chapters between, CR LF",
       "CHAPTER1=00:00:00.000\r\nCHAPTER1NAME=Show\r\nCHAPTER2=00:00:10.5\r\n"
       "CHAPTER2NAME=Commercial starts\r\n\r\nCHAPTER3=00:00:20\r\nCHAPTER3NAME=Commercial ends\r\n"
       "CHAPTER4=00:00:20\r\nCHAPTER4NAME=Show\r\n",
       {{10500 * k_ms, 20000 * k_ms}},
       ""},
  };
  for (const list_case& c : cases) check(c);
}

TEST(SimpleChapters, BadChaptersAreNamedWithTheirLine) {
  const list_case cases[] = {
      {"truncated after a start",
       k_pair.substr(0, k_pair.find("CHAPTER02")),
       {},
       "rec.chapters:1: the break starting here has no \"ends\" chapter after it"},
      {"truncated before a name",
       k_pair.substr(0, k_pair.find("CHAPTER02NAME")),
       {},
       "rec.chapters:3: chapter 00:03:07.440 has no NAME line"},
      {"backwards",
       "CHAPTER01=00:02:00\nCHAPTER01NAME=Commercial starts\nCHAPTER02=00:01:00\n",
       {},
       "rec.chapters:3: chapter time 00:01:00 is before the chapter before it"},
      {"negative",
       "CHAPTER01=-00:02:00\n",
       {},
       "rec.chapters:1: chapter time -00:02:00 is negative"},
      {"enormous",
       "CHAPTER01=9999999999:00:00\n",
       {},
       "rec.chapters:1: chapter time 9999999999:00:00 is too large"},
      {"an end without a start",
       "CHAPTER01=00:02:00\nCHAPTER01NAME=Commercial ends\n",
       {},
       "rec.chapters:2: an \"ends\" chapter without a \"starts\" chapter before it"},
      {"two starts",
       "CHAPTER01=00:02:00\nCHAPTER01NAME=Commercial starts\nCHAPTER02=00:03:00\n"
       "CHAPTER02NAME=Commercial starts\n",
       {},
       "rec.chapters:1: the break starting here has no \"ends\" chapter before the next "
       "\"starts\""},
      {"a number skipped",
       "CHAPTER01=00:02:00\nCHAPTER01NAME=Show\nCHAPTER03=00:03:00\n",
       {},
       "rec.chapters:3: chapter number 3 after 1"},
      {"a name of another chapter",
       "CHAPTER01=00:02:00\nCHAPTER02NAME=Show\n",
       {},
       "rec.chapters:2: CHAPTER2NAME without its CHAPTER2 time before it"},
      {"another line",
       "CHAPTER01=00:02:00\nCHAPTER01NAME=Show\nTITLE=x\n",
       {},
       "rec.chapters:3: expected CHAPTERnn=TIME or CHAPTERnnNAME=NAME, found TITLE=x"},
  };
  for (const list_case& c : cases) check(c);
}

}  // namespace

}  // namespace commercial
