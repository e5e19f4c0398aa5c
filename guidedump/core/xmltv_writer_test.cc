// xmltv_writer: the document that XMLTV programs read, checked with the
// real ones: xmllint against the XMLTV DTD, tv_validate_file, tv_to_text.
#include "guidedump/core/xmltv_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "common/byte_sink.h"
#include "guidedump/core/guide.h"
#include "guidedump/core/output_buffer.h"
#include "guidedump/testing/client_programs_testing.h"
#include "guidedump/testing/listing_testing.h"
#include "guidedump/testing/output_checks_testing.h"
#include "guidedump/testing/snapshot_builder.h"

namespace guidedump {

namespace {

// expect_valid hands this path to xmllint, so the DTD has to be installed here as well as the
// program itself.
constexpr char k_dtd[] = "/usr/share/xmltv/xmltv.dtd";
constexpr std::uint32_t k_start = 1110823200;  // 2005-03-14 18:00:00 UTC

// Gives the document as one string. write_document is const, so a test may still ask the writer
// for its counts afterwards.
std::string document_of(const xmltv_writer& writer) {
  orvane::memory_sink sink;
  output_buffer out(sink);
  writer.write_document(out);
  // The flush has to come before the sink is read, or bytes still held in the buffer would be
  // missing from the string.
  EXPECT_EQ(out.flush(), 0);
  return sink.bytes();
}

// Parses bytes as a snapshot file, as file mode does.
void add_bytes(xmltv_writer& writer, const std::vector<std::uint8_t>& bytes) {
  // The snapshot and its messages last only for this call. The messages are not checked, so what a
  // test sees of the parse is what reaches the writer.
  guide_snapshot ss;
  collected_messages m;
  parse_snapshot(std::span<const std::uint8_t>(bytes), ss, m);
  // collect takes the arrays out of ss and the writer keeps them, so its references to the records
  // stay good after ss is released and gone. A second call adds to the same document.
  writer.collect(ss);
  release_snapshot(ss);
}

// Builds one show whose station name and description are fixed, so that tests vary the id,
// headend, time, flags and texts alone. The flags decide whether movie and parts are used at all:
// without theirs, the values stay in the record and give no element.
show_record show_on(std::uint32_t tmsid, const std::string& headend, std::uint32_t start,
                    std::uint16_t minutes, std::uint32_t flags, const program_texts& texts,
                    const movie_info& movie = {}, const parts_info& parts = {}) {
  channel_record cr = make_channel_record(tmsid, "KSTV", "Kestrel Seven", headend);
  // The expected display names rest on this number: "7 KSTV" for the usual name, and "7" alone
  // when a test blanks the name.
  cr.headend_channel.tuning = 7;
  return make_show_record(cr,
                          make_program_record(flags, start, tmsid, minutes, texts, parts, movie));
}

// Wraps the shows in the least a snapshot needs here: a header, one group and one guide channel.
// The channel's show count is taken from the same vector, so the two agree for any list; an empty
// one gives a count of 0.
snapshot_source source_with(const std::vector<show_record>& shows) {
  snapshot_source source;
  source.header = make_header(1);
  source.groups = make_group_data({{1, "News"}});
  source.channels.push_back(
      make_guide_channel(1, static_cast<std::uint32_t>(shows.size()), "Rule"));
  source.shows = shows;
  return source;
}

// Lets tests put a document before outside programs. run_on does the work: it writes the document
// to a file in the fixture's temporary directory and runs the program on it, and expect_valid and
// xpath are both built on it. A test must find its programs with REQUIRE_PROGRAM before it calls
// these.
class XmltvWriter : public testing::Test {
 protected:
  // Runs the client on the document; returns its standard output, and
  // expects status 0 and, when quiet, nothing on standard error.
  std::string run_on(const std::string& program, std::vector<std::string> args,
                     const std::string& document, bool quiet = true) {
    // The name is the same for each call, so a later document replaces the earlier one within a
    // test.
    const std::string path = dir_.file("guide.xml");
    write_file(path, document);
    // The file goes last, after the options and their values: xmllint would otherwise take it for
    // the argument of --dtdvalid or --xpath.
    args.push_back(path);
    run_options options;
    // The xmltv tools take their supplementary files from this directory when the variable is set,
    // instead of fetching them over the network.
    options.environment.push_back("XMLTV_SUPPLEMENT=/usr/share/xmltv");
    const run_result r = run_program(program, args, options);
    // An expectation and not an assertion, so the output is still returned and the caller's own
    // checks run too. The message carries the program's errors and the document, since the file is
    // in a temporary directory.
    EXPECT_EQ(r.status, 0) << program << ": " << r.err << "\n" << document;
    // The tests pass quiet as false for tv_validate_file and tv_to_text, so those are judged by
    // their exit status alone, while anything xmllint says on standard error is a failure.
    if (quiet) {
      EXPECT_EQ(r.err, "") << document;
    }
    return r.out;
  }
  // Checks the form first and then the DTD. The document has no DOCTYPE, so the DTD is named on
  // the command line with --dtdvalid; --noout keeps xmllint from printing the document back.
  void expect_valid(const std::string& xmllint, const std::string& document) {
    EXPECT_EQ(xml_fault(document), "");
    run_on(xmllint, {"--noout", "--dtdvalid", k_dtd}, document);
  }
  // xmllint's text of the XPath expression over the document.
  std::string xpath(const std::string& xmllint, const std::string& document,
                    const std::string& expression) {
    // Ask for absent elements with count(): xmllint reports an expression that selects no nodes as
    // an error, which run_on would count as a failure.
    std::string text = run_on(xmllint, {"--xpath", expression}, document);
    // Only the newline that ends xmllint's output is dropped, so a count compares equal to "2".
    // Newlines between several text nodes stay, and expected values such as "TV-Y\nTV-Y7" rely on
    // them.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  temp_dir dir_;
};

TEST_F(XmltvWriter, SampleIsValidForXmllintAndTvValidateFileAndTvToTextListsItsProgrammes) {
  REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
  REQUIRE_PROGRAM(tv_validate_file, "tv_validate_file", "xmltv-util");
  REQUIRE_PROGRAM(tv_to_text, "tv_to_text", "xmltv-util");
  xmltv_writer writer;
  const std::string bytes = read_file(GUIDEDUMP_SAMPLE);
  add_bytes(writer, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const std::string document = document_of(writer);
  expect_valid(xmllint, document);
  run_on(tv_validate_file, {}, document, false);
  const std::string listed = run_on(tv_to_text, {}, document, false);
  // The titles are looked for anywhere in the listing, so the test does not depend on how
  // tv_to_text lays out its lines.
  for (const char* title : {"Evening Bulletin", "Skywatch", "Deep Field", "Harbour Lights"}) {
    SCOPED_TRACE(title);
    EXPECT_NE(listed.find(title), std::string::npos) << listed;
  }
  // The sample's rules repeat shows of the show section: each programme once.
  EXPECT_EQ(xpath(xmllint, document, "count(//programme[title='Evening Bulletin'])"), "2");
  // The writer's counts are held against the elements in the document, so a record that is counted
  // but not written, or written twice, shows up here.
  EXPECT_EQ(xpath(xmllint, document, "count(//channel)"), std::to_string(writer.channel_count()));
  EXPECT_EQ(xpath(xmllint, document, "count(//programme)"),
            std::to_string(writer.programme_count()));
}

TEST_F(XmltvWriter, ProgrammeCarriesEveryMappedFieldInTheDtdsOrder) {
  REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
  REQUIRE_PROGRAM(tv_validate_file, "tv_validate_file", "xmltv-util");
  xmltv_writer writer;
  // Closed captions, stereo, repeat, movie, parts, TV-PG, Letterboxed.
  const std::uint32_t flags = 0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x40 | 0x4000;
  // The values are picked to be followed into the text below. 18:00 and 125 minutes give the stop
  // time 20:05, while the movie's own 118 minutes give the length. 35 becomes 3.5/4, part 1 of 2
  // becomes "..0/2" because xmltv_ns counts from zero, and the headend loses its space. The actors
  // are split at semicolons and trimmed, and the empty name between ";;" is dropped.
  show_record film = show_on(16055, "CA-215 4", k_start, 125, flags,
                             {.title = "Harbour Lights",
                              .episode = "Part One",
                              .description = "Fog & smugglers <at> the port",
                              .actor = "Nadia Kerr; Elliot Brandt ;;Sam Osei",
                              .guest = "Dr. Helen Achebe",
                              .producer = "Ingrid Vale",
                              .director = "Rafael Montoya"},
                             {0x40 | 0x10, 35, 1998, 118}, {1, 2});
  film.program.fixed_program_record.genre[0] = 131;  // Suspense
  // A zero between two genres is passed over and does not end the list: Action, which follows it,
  // is still expected in the document.
  film.program.fixed_program_record.genre[1] = 0;
  film.program.fixed_program_record.genre[2] = 1;    // Action
  film.program.fixed_program_record.genre[3] = 200;  // no name
  add_bytes(writer, build_snapshot(source_with({film})));
  const std::string document = document_of(writer);
  expect_valid(xmllint, document);
  run_on(tv_validate_file, {}, document, false);

  // The whole text is compared, so order, indentation and escaping are all fixed here, and a
  // change to any of them has to be made in this string too. Letterboxed is the one flag set above
  // that has no element in it.
  EXPECT_EQ(document,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<tv generator-info-name=\"guidedump (orvane tools) " GUIDEDUMP_PROJECT_VERSION
            "\">\n"
            "  <channel id=\"16055.CA-2154\">\n"
            "    <display-name>KSTV</display-name>\n"
            "    <display-name>7 KSTV</display-name>\n"
            "    <display-name>Kestrel Seven</display-name>\n"
            "  </channel>\n"
            "  <programme start=\"20050314180000 +0000\" stop=\"20050314200500 +0000\" "
            "channel=\"16055.CA-2154\">\n"
            "    <title>Harbour Lights</title>\n"
            "    <sub-title>Part One</sub-title>\n"
            "    <desc>Fog &amp; smugglers &lt;at&gt; the port</desc>\n"
            "    <credits>\n"
            "      <director>Rafael Montoya</director>\n"
            "      <actor>Nadia Kerr</actor>\n"
            "      <actor>Elliot Brandt</actor>\n"
            "      <actor>Sam Osei</actor>\n"
            "      <producer>Ingrid Vale</producer>\n"
            "      <guest>Dr. Helen Achebe</guest>\n"
            "    </credits>\n"
            "    <date>1998</date>\n"
            "    <category>Suspense</category>\n"
            "    <category>Action</category>\n"
            "    <length units=\"minutes\">118</length>\n"
            "    <episode-num system=\"xmltv_ns\">..0/2</episode-num>\n"
            "    <audio>\n"
            "      <stereo>stereo</stereo>\n"
            "    </audio>\n"
            "    <previously-shown />\n"
            "    <subtitles type=\"teletext\" />\n"
            "    <rating system=\"VCHIP\">\n"
            "      <value>TV-PG</value>\n"
            "    </rating>\n"
            "    <rating system=\"MPAA\">\n"
            "      <value>PG</value>\n"
            "    </rating>\n"
            "    <rating system=\"MPAA\">\n"
            "      <value>R</value>\n"
            "    </rating>\n"
            "    <star-rating>\n"
            "      <value>3.5/4</value>\n"
            "    </star-rating>\n"
            "  </programme>\n"
            "</tv>\n");
}

TEST_F(XmltvWriter, ChannelsOnlyForProgrammesAndEachProgrammeOnce) {
  REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
  REQUIRE_PROGRAM(tv_validate_file, "tv_validate_file", "xmltv-util");
  show_record no_title = show_on(2, "HE", k_start, 30, 0, {.episode = "No title"});
  // The control character is dropped and spaces alone remain, so this title counts as blank
  // although its field is not empty.
  show_record blank_title = show_on(3, "HE", k_start, 30, 0, {.title = " \x01 "});
  show_record no_program = show_on(4, "HE", k_start, 30, 0, {.title = "Gone"});
  // The title and the channel stay good, so the program record's validity is the only reason left
  // for leaving this show out. The next show does the same for the channel record.
  no_program.program.isvalid = 0;
  show_record no_channel = show_on(5, "HE", k_start, 30, 0, {.title = "Nowhere"});
  no_channel.channel = channel_record{};
  const show_record news = show_on(1, "HE", k_start, 30, 0, {.title = "News"});
  // The same title half an hour later is another programme, because the start is part of the key.
  // Its zero minutes also serve the check for a missing stop time.
  const show_record later = show_on(1, "HE", k_start + 1800, 0, 0, {.title = "News"});
  const show_record other_title = show_on(1, "HE", k_start, 30, 0, {.title = "Weather"});
  xmltv_writer writer;
  add_bytes(writer, build_snapshot(
                        source_with({no_title, blank_title, no_program, no_channel, news, later})));
  // A second input giving the same programme again, and one more.
  add_bytes(writer, build_snapshot(source_with({news, other_title})));
  const std::string document = document_of(writer);
  expect_valid(xmllint, document);
  run_on(tv_validate_file, {}, document, false);
  // The four shows left out are on channels 2 to 5, so one channel means that none of them brought
  // its channel along. The three programmes are News at 18:00, News at 18:30 and Weather at 18:00;
  // the News repeated by the second input adds nothing.
  EXPECT_EQ(writer.channel_count(), 1u);
  EXPECT_EQ(writer.programme_count(), 3u);
  EXPECT_EQ(xpath(xmllint, document, "string(//channel/@id)"), "1.HE");
  EXPECT_EQ(xpath(xmllint, document, "count(//programme)"), "3");
  // No minutes: no stop time.
  EXPECT_EQ(xpath(xmllint, document, "count(//programme[@stop])"), "2");
}

// Two shows are one programme when the document would write them the same:
// their titles are compared as written, after the dropped characters are
// dropped and ISO-8859-1 is decoded.
TEST_F(XmltvWriter, TitlesThatAreWrittenAlikeAreOneProgramme) {
  REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
  const struct {
    const char* name;
    std::string first, second;
    std::size_t programmes;
  } cases[] = {
      {"a control byte more", "News", "News\x01", 1},
      {"a C1 control more", "News", "\x85News\x7f", 1},
      {"ISO-8859-1 and UTF-8", "Caf\xe9", "Caf\xc3\xa9", 1},
      {"a space more", "News", "News ", 2},
      {"another letter", "News", "Newt", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    xmltv_writer writer;
    // Channel, start and length are equal in both shows, so the titles alone decide between one
    // programme and two. A trailing space is written as it stands and therefore makes a different
    // title, unlike a dropped control character.
    add_bytes(writer,
              build_snapshot(source_with({show_on(1, "HE", k_start, 30, 0, {.title = c.first}),
                                          show_on(1, "HE", k_start, 30, 0, {.title = c.second})})));
    const std::string document = document_of(writer);
    expect_valid(xmllint, document);
    EXPECT_EQ(writer.programme_count(), c.programmes);
    EXPECT_EQ(xpath(xmllint, document, "count(//programme)"), std::to_string(c.programmes));
  }
}

// Channels are told apart by their records' headends, programmes by the
// channel id they are written with: a headend with no kept character and
// one of the stand-in's characters give one id, so the same show on both
// is one programme, on the first channel.
TEST_F(XmltvWriter, ProgrammeOnChannelsOfOneIdIsWrittenOnce) {
  xmltv_writer writer;
  add_bytes(writer,
            build_snapshot(source_with({show_on(1, "+", k_start, 30, 0, {.title = "News"}),
                                        show_on(1, "orvane", k_start, 30, 0, {.title = "News"})})));
  EXPECT_EQ(writer.programme_count(), 1u);
  // The second show is a duplicate, and a show left out as a duplicate adds no channel, so the
  // headend "orvane" never gives a channel element with the same id.
  EXPECT_EQ(writer.channel_count(), 1u);
  const std::string document = document_of(writer);
  EXPECT_NE(document.find("<channel id=\"1.orvane\">"), std::string::npos) << document;
  // The search starts one character after the first channel element, so finding nothing means
  // there is no second one.
  EXPECT_EQ(document.find("<channel id=", document.find("<channel id=") + 1), std::string::npos)
      << document;
}

// A title that is white space alone once XMLTV trims it, which
// tv_validate_file calls an empty title, gives no programme.
TEST_F(XmltvWriter, TitleOfUnicodeWhiteSpaceIsNoTitle) {
  REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
  REQUIRE_PROGRAM(tv_validate_file, "tv_validate_file", "xmltv-util");
  const struct {
    const char* name;
    std::string title;
    std::size_t programmes;
  } cases[] = {
      {"U+00A0 in ISO-8859-1", "\xa0", 0},
      {"U+00A0 in UTF-8", "\xc2\xa0", 0},
      {"U+3000 and U+2003 between spaces", " \xe3\x80\x80\xe2\x80\x83 ", 0},
      {"U+00A0 before a word", "\xa0News", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    xmltv_writer writer;
    // The Weather show on channel 2 keeps the document from being empty in the cases where the
    // first title gives no programme. It accounts for the 1 added to the expected count below, and
    // the XPath count leaves it out by asking for channel 1.HE.
    add_bytes(writer, build_snapshot(
                          source_with({show_on(1, "HE", k_start, 30, 0, {.title = c.title}),
                                       show_on(2, "HE", k_start, 30, 0, {.title = "Weather"})})));
    const std::string document = document_of(writer);
    expect_valid(xmllint, document);
    run_on(tv_validate_file, {}, document, false);
    EXPECT_EQ(writer.programme_count(), c.programmes + 1);
    EXPECT_EQ(xpath(xmllint, document, "count(//programme[@channel='1.HE'])"),
              std::to_string(c.programmes));
  }
}

TEST_F(XmltvWriter, AnyBytesGiveAWellFormedValidDocument) {
  REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
  REQUIRE_PROGRAM(tv_validate_file, "tv_validate_file", "xmltv-util");
  // ISO-8859-1, control characters, C1 controls, markup, a headend that is
  // nothing but punctuation, a name filling its field with no NUL.
  show_record odd = show_on(7, "#!/ ;.", k_start, 30, 0x2,
                            {.title = "Caf\xe9 \x01\x1b[31m<b>&amp;</b>\x85",
                             .description = "line one\r\nline two\x7f",
                             .actor = ";;  ; \x02;"});
  set_text(odd.channel.headend_channel.name, "ABCDEFGHIJKLMNOP");
  // This description holds nothing but dropped characters, so it gives no display name: two are
  // expected below, not three.
  set_text(odd.channel.headend_channel.description, "\x01\x02");
  xmltv_writer writer;
  add_bytes(writer, build_snapshot(source_with({odd})));
  const std::string document = document_of(writer);
  expect_valid(xmllint, document);
  run_on(tv_validate_file, {}, document, false);
  EXPECT_EQ(xpath(xmllint, document, "string(//channel/@id)"), "7.orvane");
  // XPath gives the text after entities are resolved. The "&amp;" seen here is therefore the
  // title's own five characters, which the writer must have escaped once more, and not an
  // ampersand left in escaped form.
  EXPECT_EQ(xpath(xmllint, document, "string(//title)"), "Caf\xc3\xa9 [31m<b>&amp;</b>");
  EXPECT_EQ(xpath(xmllint, document, "string(//desc)"), "line one\nline two");
  // The actor field holds only separators, spaces and a control character. No name is left, so the
  // credits element itself must be missing and not just empty.
  EXPECT_EQ(xpath(xmllint, document, "count(//credits)"), "0");
  EXPECT_EQ(xpath(xmllint, document, "count(//channel/display-name)"), "2");
  EXPECT_EQ(xpath(xmllint, document, "string(//channel/display-name[2])"), "7 ABCDEFGHIJKLMNOP");
}

// The snapshot still has its guide channel, yet the document has no channel element, as channels
// come from shows alone. tv_validate_file is not run on this empty document.
TEST_F(XmltvWriter, NoProgrammeGivesADocumentThatXmllintValidates) {
  REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
  xmltv_writer writer;
  add_bytes(writer, build_snapshot(source_with({})));
  const std::string document = document_of(writer);
  expect_valid(xmllint, document);
  EXPECT_EQ(xpath(xmllint, document, "count(/tv/*)"), "0");
}

TEST_F(XmltvWriter, RatingsPartsAndNamesAtTheirEdges) {
  REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
  const struct {
    const char* name;
    std::uint32_t flags;
    // In order: the MPAA bits, the stars in tenths, the year and the running time in minutes.
    // Stars run from 5, written "0.5/4", to 40, written "4/4"; 41 is over the scale and gives no
    // rating.
    movie_info movie;
    // The part and the number of parts. The part is written less one, so part 3 gives "..2", and
    // the total is added only when the part does not exceed it.
    parts_info parts;
    std::string channel_name;
    const char* xpath;
    const char* expected;
  } cases[] = {
      {"every MPAA bit, in the film industry's spelling",
       0x20,
       {0x7F, 0, 0, 0},
       {},
       "KSTV",
       "//rating[@system='MPAA']/value/text()",
       "G\nPG\nPG-13\nR\nNC-17\nAO\nNR"},
      {"MPAA bits beyond the table are left out",
       0x20,
       {0x80, 0, 0, 0},
       {},
       "KSTV",
       "count(//rating)",
       "0"},
      {"no movie flag: no movie data",
       0,
       {0x02, 40, 1998, 90},
       {},
       "KSTV",
       "count(//rating | //star-rating | //date | //length)",
       "0"},
      {"four stars", 0x20, {0, 40, 0, 0}, {}, "KSTV", "string(//star-rating/value)", "4/4"},
      {"half a star", 0x20, {0, 5, 0, 0}, {}, "KSTV", "string(//star-rating/value)", "0.5/4"},
      {"more than four stars is no rating",
       0x20,
       {0, 41, 0, 0},
       {},
       "KSTV",
       "count(//star-rating)",
       "0"},
      {"every V-chip bit",
       0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x10000,
       {},
       {},
       "KSTV",
       "//rating[@system='VCHIP']/value/text()",
       "TV-Y\nTV-Y7\nTV-G\nTV-PG\nTV-14\nTV-MA"},
      {"part 3 of 2 gives no total", 0x40, {}, {3, 2}, "KSTV", "string(//episode-num)", "..2"},
      {"part 0 is no part", 0x40, {}, {0, 2}, "KSTV", "count(//episode-num)", "0"},
      {"a channel without a name is named by its tuning",
       0,
       {},
       {},
       "",
       "//channel/display-name/text()",
       "7\nKestrel Seven"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show_record rs = show_on(1, "HE", k_start, 30, c.flags, {.title = "News"}, c.movie, c.parts);
    // Replaces the name that show_on set. With an empty name the first display name goes and the
    // second shrinks from "7 KSTV" to "7".
    set_text(rs.channel.headend_channel.name, c.channel_name);
    xmltv_writer writer;
    add_bytes(writer, build_snapshot(source_with({rs})));
    const std::string document = document_of(writer);
    expect_valid(xmllint, document);
    EXPECT_EQ(xpath(xmllint, document, c.xpath), c.expected);
  }
}

// Calls the id function directly, without a snapshot or an outside program, so it runs where the
// xmltv tools are not installed.
TEST(XmltvChannelId, KeepsTheFormTheXmltvToolsRequire) {
  const struct {
    // The largest 32-bit value is among the cases: it has to come out as 4294967295, not as a
    // negative number.
    std::uint32_t tmsid;
    // Dots in the headend are dropped as well, so "a.b c_d" gives "abcd" and the only dot in the
    // id is the one after the number.
    std::string headend;
    const char* expected;
  } cases[] = {
      {10421, "CA21540", "10421.CA21540"},
      {0, "", "0.orvane"},
      {4294967295u, "a.b c_d", "4294967295.abcd"},
      {12, "--", "12.--"},
      {12, "\xe9\xff", "12.orvane"},
      {12, "ABCDEFGH", "12.ABCDEFGH"},  // fills its 8 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(xmltv_channel_id(make_channel_record(c.tmsid, "N", "D", c.headend)), c.expected);
  }
}

}  // namespace

}  // namespace guidedump
