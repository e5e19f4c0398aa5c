// The break lists written as XML, and VideoReDo 2's lines, read through the
// break list reader.
#include "commercial/core/lists/markup_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commercial/core/lists/break_list.h"
#include "commercial/testing/break_list_testing.h"

namespace commercial {

namespace {

// Runs tables of small lists through check_list under the name rec.list, with the breaks or the
// message expected from them. Breaks are written in nanoseconds, a hundred times the ticks in the
// text. Faults are written out with file, line and words, so a change of wording or of line
// counting in markup_list has to be made here too. The format is detected unless a case forces
// one.
void check(const list_case& c, list_format format = list_format::automatic) {
  check_list(c, "rec.list", format);
}

// What comskip writes with --videoredo3 for breaks at 120.48 to 187.44 s.
const std::string k_videoredo3 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<VideoReDoProject Version=\"3\">\n"
    "<Filename>rec.ts</Filename>\n"
    "<CutList>\n"
    "<Cut><CutTimeStart>1203600000</CutTimeStart> <CutTimeEnd>1873200000</CutTimeEnd> </Cut>\n"
    "</CutList>\n"
    "<SceneList>\n"
    "<SceneMarker Sequence=\"0\" Timecode=\"0:02:00.32\">1203200000</SceneMarker>\n"
    "</SceneList>\n"
    "</VideoReDoProject>\n";

TEST(MarkupList, VideoReDo3CutsAreBreaksAndSceneMarkersAreNot) {
  // 1203600000 ticks are 120360000000 ns, the 120360 * k_ms expected: the counts are taken as they
  // stand, though the break comskip had began at 120.48 s. In the second case one cut gives its
  // end before its start, and 10 to 20 and 5 to 15 overlap, so one break from 500 to 2000 ns is
  // expected.
  const list_case cases[] = {
      {"as comskip writes it", k_videoredo3, {{120360 * k_ms, 187320 * k_ms}}, "", nullptr, 1},
      {"a byte order mark, blank lines and CR LF",
       "\xEF\xBB\xBF\r\n  \n<VideoReDoProject Version='3'>\r\n<Cut>\r\n<CutTimeEnd> 20 "
       "</CutTimeEnd>\r\n<CutTimeStart>10</CutTimeStart></Cut><Cut><CutTimeStart>5</"
       "CutTimeStart><CutTimeEnd>15</CutTimeEnd></Cut></VideoReDoProject>",
       {{500, 2000}},
       ""},
      {"no cuts", "<VideoReDoProject Version=\"3\"/>", {}, ""},
  };
  for (const list_case& c : cases) check(c);
}

TEST(MarkupList, BadVideoReDo3ProjectsAreNamedWithTheLine) {
  const std::string root = "<VideoReDoProject Version=\"3\">\n";
  const list_case cases[] = {
      {"truncated", k_videoredo3.substr(0, 200), {}, "rec.list:5: the list ends inside a tag"},
      {"truncated after a cut",
       k_videoredo3.substr(0, k_videoredo3.find("</CutList>")),
       {},
       "rec.list:6: the list ends before </CutList>"},
      {"no end",
       root + "<Cut><CutTimeStart>1</CutTimeStart>\n</Cut>",
       {},
       "rec.list:3: <Cut> has no <CutTimeEnd>"},
      {"backwards",
       root + "<Cut><CutTimeStart>2</CutTimeStart><CutTimeEnd>1</CutTimeEnd></Cut>",
       {},
       "rec.list:2: <CutTimeEnd> 1 is before <CutTimeStart> 2"},
      {"negative",
       root + "<Cut><CutTimeStart>-2</CutTimeStart>",
       {},
       "rec.list:2: <CutTimeStart> -2 is negative"},
      {"enormous",
       root + "<Cut><CutTimeStart>92233720368547759</CutTimeStart>",
       {},
       "rec.list:2: <CutTimeStart> 92233720368547759 is too large"},
      {"not a count",
       root + "<Cut><CutTimeStart>0:02:00</CutTimeStart>",
       {},
       "rec.list:2: <CutTimeStart> 0:02:00 is not a count of 100 ns"},
      {"twice",
       root + "<Cut><CutTimeStart>1</CutTimeStart><CutTimeStart>1</CutTimeStart>",
       {},
       "rec.list:2: a second <CutTimeStart> in one <Cut>"},
      {"nested", root + "<Cut><Cut>", {}, "rec.list:2: a <Cut> inside a <Cut>"},
      {"an element inside a time",
       root + "<Cut><CutTimeStart><b>100000000</b></CutTimeStart>",
       {},
       "rec.list:2: <CutTimeStart> holds an element, not a count"},
      {"a scene marker inside a time",
       root + "<Cut><CutTimeStart>1</CutTimeStart><CutTimeEnd>\n2<SceneMarker/></CutTimeEnd>",
       {},
       "rec.list:3: <CutTimeEnd> holds an element, not a count"},
      {"another version",
       "<VideoReDoProject Version=\"4\">",
       {},
       "rec.list:1: VideoReDo project version 4 is not read (2 and 3 are)"},
      {"no version", "<VideoReDoProject>", {}, "rec.list:1: <VideoReDoProject> has no Version"},
      {"wrong root",
       "<?xml version=\"1.0\"?>\n<Project><Cut/></Project>",
       {},
       "rec.list:2: not a break list (the root element <Project> is none of VideoReDoProject, "
       "Version or cutlist)"},
      {"a root of no format closed on the next line",
       "<?xml version=\"1.0\"?>\n<Project>\n</Project>\n",
       {},
       "rec.list:2: not a break list (the root element <Project> is none of VideoReDoProject, "
       "Version or cutlist)"},
      {"a root of no format and an element on its own line",
       "<Project\n>\n\n<Cut/>",
       {},
       "rec.list:2: not a break list (the root element <Project> is none of VideoReDoProject, "
       "Version or cutlist)"},
      {"an empty root of no format",
       "<Project/>",
       {},
       "rec.list:1: not a break list (the root element <Project> is none of VideoReDoProject, "
       "Version or cutlist)"},
      {"an entity of its own",
       "<!DOCTYPE VideoReDoProject>",
       {},
       "rec.list:1: a DOCTYPE or other declaration, which is not read"},
  };
  for (const list_case& c : cases) check(c);
}

// What comskip writes with --videoredo: version 2's lines.
const std::string k_videoredo2 =
    "<Version>2\n"
    "<Filename>C:\\rec.ts\n"
    "<InputPIDList>\n"
    "<Cut>1203600000:1873200000\n"
    "<SceneMarker 0>1203200000\n";

TEST(MarkupList, VideoReDo2IsReadAsLines) {
  const list_case cases[] = {
      {"as comskip writes it", k_videoredo2, {{120360 * k_ms, 187320 * k_ms}}, "", nullptr, 1},
      {"with the root of version 2 and CR LF",
       "\r\n<VideoReDoProject Version=\"2\">\r\n<Cut>10:20\r\n\r\n<Cut>30:40\r\n"
       "</VideoReDoProject>\r\n",
       {{1000, 2000}, {3000, 4000}},
       ""},
      {"backwards",
       "<Version>2\n<Cut>20:10\n",
       {},
       "rec.list:2: cut end 10 is before cut start 20"},
      {"negative", "<Version>2\n\n<Cut>-20:10\n", {}, "rec.list:3: cut start -20 is negative"},
      {"enormous",
       "<Version>2\n<Cut>0:92233720368547759\n",
       {},
       "rec.list:2: cut end 92233720368547759 is too large"},
      {"no colon",
       "<Version>2\n<Cut>20\n",
       {},
       "rec.list:2: expected <Cut>START:END, found <Cut>20"},
      {"not a tag",
       "<Version>2\nC:\\rec.ts\n",
       {},
       "rec.list:2: expected a <TAG> line, found C:\\rec.ts"},
      {"a closed version", "<Version>2</Version>\n<Cut>10:20\n", {{1000, 2000}}, ""},
      {"the version alone", "<Version> 2", {}, ""},
      {"after a declaration",
       "<?xml version=\"1.0\"?>\n<Version>2\n<Cut>10:20\n",
       {{1000, 2000}},
       ""},
  };
  for (const list_case& c : cases) check(c);
}

TEST(MarkupList, VersionRootOfAnotherVersionIsNotABreakList) {
  // take_version ends its message this way whatever version it found, so the cases spell out the
  // line and the version.
  const std::string tail = "; VideoReDo 3 projects have the root <VideoReDoProject Version=\"3\">)";
  const list_case cases[] = {
      {"version 3",
       "<Version>3</Version>\n<Cut>100000000:200000000\n",
       {},
       "rec.list:1: not a break list (a <Version> root of 3" + tail},
      {"after a declaration, the version on the next line",
       "<?xml version=\"1.0\"?>\n<Version>\n3\n<Cut>1:2\n",
       {},
       "rec.list:2: not a break list (a <Version> root of 3" + tail},
      {"no version",
       "<Version/>",
       {},
       "rec.list:1: not a break list (a <Version> root of nothing" + tail},
      {"an element first",
       "<Version><Cut>1:2</Cut></Version>",
       {},
       "rec.list:1: not a break list (a <Version> root of nothing" + tail},
  };
  for (const list_case& c : cases) check(c);
}

TEST(MarkupList, ForcedVideoReDoNeedsItsRoot) {
  check({"its root", k_videoredo2, {{120360 * k_ms, 187320 * k_ms}}, "", nullptr, 1},
        list_format::videoredo);
  check({"another root",
         "<cutlist/>",
         {},
         "rec.list:1: <cutlist> is not the root element of a VideoReDo project"},
        list_format::videoredo);
  check({"no markup", "10 20 3\n", {}, "rec.list:2: text outside the root element"},
        list_format::videoredo);
}

// A hand-written sample: Comskip's output_btv=1 wrote no file in a trial.
const std::string k_beyondtv =
    "<cutlist>\n"
    "<Region><start comment=\"0:02:00.48\">1204800000</start>"
    "<end comment=\"0:03:07.44\">1874400000</end></Region>\n"
    "<Region>\n  <start>10</start>\n  <end>20</end>\n</Region>\n"
    "</cutlist>\n";

TEST(MarkupList, BeyondTvRegionsAreBreaks) {
  const list_case cases[] = {
      {"a hand-written sample", k_beyondtv, {{1000, 2000}, {120480 * k_ms, 187440 * k_ms}}, ""},
      {"with a declaration and no regions", "<?xml version=\"1.0\"?><cutlist></cutlist>", {}, ""},
      {"truncated",
       k_beyondtv.substr(0, k_beyondtv.find("</Region>\n</cutlist>")),
       {},
       "rec.list:6: the list ends before </Region>"},
      {"no end",
       "<cutlist><Region><start>1</start></Region></cutlist>",
       {},
       "rec.list:1: <Region> has no <end>"},
      {"backwards",
       "<cutlist><Region><start>2</start><end>1</end></Region></cutlist>",
       {},
       "rec.list:1: <end> 1 is before <start> 2"},
      {"negative", "<cutlist><Region><start>-1</start>", {}, "rec.list:1: <start> -1 is negative"},
      {"enormous",
       "<cutlist><Region><start>0</start><end>99999999999999999999</end>",
       {},
       "rec.list:1: <end> 99999999999999999999 is not a count of 100 ns"},
      {"entities are refused as counts",
       "<cutlist><Region><start>&#49;x</start>",
       {},
       "rec.list:1: <start> 1x is not a count of 100 ns"},
      {"text after the root element",
       k_beyondtv + "trailing junk",
       {},
       "rec.list:8: text after the root element"},
      {"an element inside a time",
       "<cutlist><Region><start>1</start><end>2<br/></end></Region></cutlist>",
       {},
       "rec.list:1: <end> holds an element, not a count"},
      {"CDATA is text",
       "<cutlist><Region><start><![CDATA[1]]></start><end>2</end></Region></cutlist>",
       {{100, 200}},
       ""},
  };
  for (const list_case& c : cases) check(c);
  check({"forced", k_beyondtv, {{1000, 2000}, {120480 * k_ms, 187440 * k_ms}}, ""},
        list_format::beyondtv);
  // Detection would accept this root; with beyondtv forced, take_root passes over its VideoReDo
  // branches and refuses it.
  check({"forced, another root",
         "<VideoReDoProject Version=\"3\"/>",
         {},
         "rec.list:1: <VideoReDoProject> is not the root element of a BeyondTV chapter file"},
        list_format::beyondtv);
}

TEST(MarkupList, EdlxByteOffsetsAreRefusedByName) {
  // A region, as the root or as the first child of an unknown root, makes the fault one of the
  // whole list, so the message has no line number. With another first child the root is reported
  // as unknown, at its line.
  const list_case cases[] = {
      {"regions alone",
       "<region start=\"25758444\" end=\"40544832\"/>\n<region start=\"1\" end=\"2\"/>\n",
       {},
       "rec.list: byte offsets, not times"},
      {"regions in a root",
       "<?xml version=\"1.0\"?>\n<regionlist>\n<region start=\"1\" end=\"2\"/>\n",
       {},
       "rec.list: byte offsets, not times"},
      {"another element in a root of no format",
       "<regionlist>\n<span/>\n</regionlist>",
       {},
       "rec.list:1: not a break list (the root element <regionlist> is none of VideoReDoProject, "
       "Version or cutlist)"},
  };
  for (const list_case& c : cases) check(c);
  // With videoredo forced, the root is refused before take_root looks for a region, so the message
  // is about the root and has its line.
  check({"forced",
         "<region start=\"1\" end=\"2\"/>",
         {},
         "rec.list:1: <region> is not the root element of a VideoReDo project"},
        list_format::videoredo);
}

TEST(MarkupList, LinesBeforeTheFirstTagAreReadAsBefore) {
  const list_case cases[] = {
      {"ten thousand blank lines before markup",
       std::string(10000, '\n') + "<Version>2\n<Cut>5:4\n",
       {},
       "rec.list:10002: cut end 4 is before cut start 5"},
      {"ten thousand blank lines before an EDL line",
       std::string(10000, '\n') + " \t\r\n1 0 3\n",
       {},
       "rec.list:10002: end 0 is before start 1"},
      {"a CR of its own makes a line",
       "\r\r\n<Version>2\n",
       {},
       "rec.list:1: expected START END [ACTION], found 1 field"},
      {"a blank line past the limit",
       std::string(5000, ' ') + "<Version>2\n",
       {},
       "rec.list:1: line is longer than 4096 bytes"},
      {"half a byte order mark",
       "\xEF\xBB<Version>2\n",
       {},
       "rec.list:1: expected START END [ACTION], found 1 field"},
  };
  for (const list_case& c : cases) check(c);
}

}  // namespace

}  // namespace commercial
