// json_writer: the JSON Lines form, checked with jq, the real reader our
// users run on it.
#include "guidedump/core/json_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/byte_sink.h"
#include "guidedump/core/output_forms.h"
#include "guidedump/core/tables.h"
#include "guidedump/core/text_encoding.h"
#include "guidedump/core/utc_time.h"
#include "guidedump/testing/client_programs_testing.h"
#include "guidedump/testing/output_checks_testing.h"

namespace guidedump {

namespace {

using namespace std::string_literals;

// Drives json_writer by hand and compares the bytes it leaves in memory with the JSON Lines
// expected of them. Most tests go through json_capture: open an input, write fields, close the
// input, then read the text, which flushes first. Where the meaning of the JSON matters, the text
// is piped through jq and a filter's answer is compared; where the exact bytes matter, the whole
// line is compared as a string. The last tests wrap the writer in json_output, which also passes
// each message on to a second sink.
const named_value k_colours[] = {{1, "Red"}, {2, "Green"}, {4, "Blue"}, {0xFFFFFFFF, nullptr}};

// What a json_writer writes, through a real output buffer into memory.
class json_capture {
 public:
  // The members are built in the order they are declared, sink, buffer, writer, and each is handed
  // the one before it, so that order must stay. Copying is ruled out because a copy's buffer and
  // writer would be tied to another object's members.
  json_capture() : out_(sink_), writer_(out_) {}
  json_capture(const json_capture&) = delete;
  json_capture& operator=(const json_capture&) = delete;
  json_writer& writer() { return writer_; }
  // Bytes may still wait in the buffer, so the flush has to come before the sink is read. The
  // check is an EXPECT because a fatal ASSERT can't be used in a function that returns a value.
  std::string text() {
    EXPECT_EQ(writer_.flush(), 0);
    return sink_.bytes();
  }

 private:
  orvane::memory_sink sink_;
  output_buffer out_;
  json_writer writer_;
};

// A small snapshot-shaped walk, as the dump routines make it.
void write_sample(json_writer& w, const char* name) {
  // The input is left open on return, so that a caller can add messages to it before calling
  // close_input itself.
  w.open_input(name);
  // A block without a key adds no level of its own: header, categories and the rest come out
  // directly in the input's object, as the keys_unsorted query shows.
  w.open_block({nullptr, "Orvane Guide Snapshot"});
  w.open_block({"header", "Orvane Guide Header"});
  w.u32({"num_channels_1", "Num Channels #1"}, 2);
  w.flags({"flags", "Flags"}, 1, guide_header_flags_table);
  w.close_block();
  w.open_list({"categories", nullptr});
  // Inside a list a block is an element and needs no key; the channels below pass one, and it is
  // not written either.
  w.open_block({nullptr, nullptr});
  w.u32({"bit", nullptr}, 16);
  w.u32({"value", nullptr}, 65536);
  w.text({"name", nullptr}, "News", 4);
  w.close_block();
  w.close_list();
  w.open_list({"channels", "Orvane Channels"});
  for (int i = 0; i < 2; ++i) {
    w.open_block({"guide_channel", "Guide Channel"});
    // 9007199254740993 is 2^53 + 1, which a double can't hold. The writer gives 64-bit values as
    // strings, so a reader that keeps numbers as doubles still gets every digit.
    w.u64({"space_allocated", "space_allocated"}, 9007199254740993u + static_cast<unsigned>(i));
    // Wider values are cut to the field's width: 0x1FF keeps its low eight bits, 255, and 0x12345
    // below keeps its low sixteen, 0x2345 or 9029.
    w.u8({"after_padding", "after_padding"}, 0x1FF);
    w.u16({"unused1", "Unused1"}, 0x12345);
    w.enumeration({"quality", "quality"}, static_cast<std::uint32_t>(i), quality_table);
    w.absent({"channel", nullptr});
    w.close_block();
  }
  w.close_list();
  w.open_list({"genre", nullptr});
  w.enumeration({nullptr, "Genre 1"}, 5, genre_table);
  w.enumeration({nullptr, nullptr}, 0, genre_table);
  w.close_list();
  w.time({"event_time", "Event Time"}, 1110823200);
  w.close_block();
}

TEST(JsonWriter, OneObjectPerInputThatJqReadsWithEveryValueExact) {
  REQUIRE_PROGRAM(jq_path, "jq", "jq");
  json_capture capture;
  write_sample(capture.writer(), "a.snapshot");
  // Each kind has its own fate: the warning goes into the warnings array, the note is left out,
  // and of the two errors only the first is kept.
  capture.writer().keep_message(message_kind::warning,
                                "Unexpected h->version == 0x00030001 guide:53");
  capture.writer().keep_message(message_kind::note, "Skipping channel 0: 0");
  capture.writer().keep_message(message_kind::error, "Error parsing orvane show 3");
  capture.writer().keep_message(message_kind::error, "a second error is not kept");
  capture.writer().close_input();
  // The second input gets no messages, so its empty warnings and null error show that nothing
  // carries over from the first.
  write_sample(capture.writer(), "stdin");
  capture.writer().close_input();
  const std::string json = capture.text();

  // JSON Lines: one object a line, each line whole.
  EXPECT_EQ(json_lines_fault(json), "");
  ASSERT_EQ(std::count(json.begin(), json.end(), '\n'), 2);
  // With -s jq gathers the lines into one array, so .[0] is the first input and .[1] the second.
  // keys_unsorted gives the keys in the order written, which puts warnings and error last.
  const struct {
    const char* filter;
    std::string expected;
  } queries[] = {
      {"[.[].source]", R"(["a.snapshot","stdin"])"},
      {".[0] | keys_unsorted",
       R"(["source","header","categories","channels","genre","event_time","warnings","error"])"},
      {".[0].header",
       R"({"num_channels_1":2,"flags":{"value":1,"names":["AutoSkip defaults to on"],"unknown":0}})"},
      {".[0].categories", R"([{"bit":16,"value":65536,"name":"News"}])"},
      {"[.[0].channels[].space_allocated]", R"(["9007199254740993","9007199254740994"])"},
      {".[0].channels[0].after_padding", "255"},
      {".[0].channels[0].unused1", "9029"},
      {"[.[0].channels[].quality]", R"([{"value":0,"name":"High"},{"value":1,"name":"Medium"}])"},
      {".[0].channels[1].channel", "null"},
      {".[0].genre", R"([{"value":5,"name":"Animated"},{"value":0,"name":null}])"},
      {".[0].event_time", R"({"epoch":1110823200,"utc":"2005-03-14T18:00:00Z"})"},
      {".[0].warnings", R"(["Unexpected h->version == 0x00030001 guide:53"])"},
      {"[.[].error]", R"(["Error parsing orvane show 3",null])"},
      {".[1].warnings", "[]"},
  };
  for (const auto& q : queries) {
    SCOPED_TRACE(q.filter);
    EXPECT_EQ(jq(jq_path, json, q.filter, {"-s"}), q.expected + "\n");
  }
}

TEST(JsonWriter, TextsComeOutExactlyWhateverTheirBytes) {
  REQUIRE_PROGRAM(jq_path, "jq", "jq");
  json_capture capture;
  json_writer& w = capture.writer();
  // The lone byte e9 is not UTF-8, so the name comes out with that byte read as U+00E9, and
  // source_hex beside it keeps the original bytes.
  w.open_input("caf\xe9.snapshot");
  const char filled[8] = {'C', 'A', '2', '1',
                          '5', '4', '0', '9'};  // no NUL: ends at the field's end
  w.text({"headend", "Headend"}, filled, sizeof filled);
  // The text ends at the first NUL, though the size given is that of the whole field: the X after
  // it must not appear.
  const char cut[8] = {'H', 'E', 0, 'X', 0, 0, 0, 0};
  w.text({"short", "Short"}, cut, sizeof cut);
  // Bytes that are not UTF-8 become the code points of the same number, e9 to 233 and 85 to 133,
  // and title_hex holds them as they were.
  const std::string latin = "Caf\xe9 \x85";
  w.text({"title", "Title"}, latin.data(), latin.size());
  // Valid UTF-8 passes through as it is and gets no _hex companion, which the has query checks.
  const std::string utf8 = "Caf\xc3\xa9 \xe2\x82\xac";
  w.text({"episode", "Episode"}, utf8.data(), utf8.size());
  const std::string control = "a\x01\"\\\tb";
  w.text({"description", "Description"}, control.data(), control.size());
  w.text({"empty", nullptr}, "", 0);
  w.close_input();
  const std::string json = capture.text();
  EXPECT_EQ(json_lines_fault(json), "");

  // There is one object and no -s here, so the filters start at the object itself. explode turns a
  // string into its code points, so control characters can be compared as numbers.
  const struct {
    const char* filter;
    std::string expected;
  } queries[] = {
      {".source", "\"caf\xc3\xa9.snapshot\""},
      {".source_hex", R"("636166e92e736e617073686f74")"},
      {".headend", R"("CA215409")"},
      {".short", R"("HE")"},
      {".title | explode", "[67,97,102,233,32,133]"},
      {".title_hex", R"("436166e92085")"},
      {".episode", "\"Caf\xc3\xa9 \xe2\x82\xac\""},
      {"has(\"episode_hex\")", "false"},
      {".description | explode", "[97,1,34,92,9,98]"},
      {".empty", R"("")"},
  };
  for (const auto& q : queries) {
    SCOPED_TRACE(q.filter);
    EXPECT_EQ(jq(jq_path, json, q.filter), q.expected + "\n");
  }
}

// Texts of every byte, at the start, in the middle and at the end of a
// text, are written as the text rule writes them, whether or not the bytes
// pass unchanged; keys with their forms as without them.
TEST(JsonWriter, EveryByteOfATextIsWrittenByTheTextRule) {
  // Starts at 1 because a NUL would end the text early instead of being written.
  for (int b = 1; b < 256; ++b) {
    // The text has 17 bytes: 0 is its first and 16 its last, while 7 and 8, and 15 and 16, lie on
    // either side of a multiple of eight.
    for (const std::size_t at : {0u, 7u, 8u, 15u, 16u}) {
      SCOPED_TRACE("byte " + std::to_string(b) + " at " + std::to_string(at));
      std::string bytes = "abcdefghijklmnopq";
      bytes[at] = static_cast<char>(b);
      std::string expected = "{\"source\":\"x\",\"t\":";
      // A false result means the bytes were not UTF-8, as with any lone byte from 0x80 up, and
      // then the hex form must follow under t_hex.
      if (!append_json_string(expected, bytes)) {
        expected += ",\"t_hex\":\"";
        append_hex(expected, bytes);
        expected += '"';
      }
      expected += ",\"warnings\":[],\"error\":null}\n";
      for (const dump_field& f : {field<"t", "T">, dump_field{"t", "T"}}) {
        json_capture capture;
        capture.writer().open_input("x");
        capture.writer().text(f, bytes.data(), bytes.size());
        capture.writer().close_input();
        EXPECT_EQ(capture.text(), expected);
      }
    }
  }
}

TEST(JsonWriter, FieldFormsWriteWhatTheirNamesWrite) {
  // The long keys have 28, 29 and 30 characters, and the last field has a label but no key.
  const dump_field k_fields[] = {
      field<"k", "K">,
      field<"abcdefghijklmnopqrstuvwxyz01", nullptr>,
      field<"abcdefghijklmnopqrstuvwxyz012", nullptr>,
      field<"abcdefghijklmnopqrstuvwxyz0123", nullptr>,
      field<nullptr, "Label">,
  };
  for (const dump_field& f : k_fields) {
    SCOPED_TRACE(f.key != nullptr ? f.key : f.label);
    // Uses one field for every kind of value, so a key repeats within the object. The two results
    // are therefore compared as text: a JSON reader would keep only one of the repeated keys.
    const auto write = [&](const dump_field& g) {
      json_capture capture;
      json_writer& w = capture.writer();
      w.open_input("x");
      w.open_block(g);
      w.u8(g, 0x1F);
      w.u32(g, 0x80000001u);
      w.u64(g, ~0ull);
      w.time(g, 86400);
      w.text(g, "short", 5);
      w.enumeration(g, 1, enumeration_table(k_colours));
      // 0x13 is 1 + 2 + 16: Red and Green have names, and 16 is left over as unknown.
      w.flags(g, 0x13, k_colours);
      w.absent(g);
      w.open_list(g);
      w.u16(g, 2);
      w.close_list();
      w.close_block();
      w.close_input();
      return capture.text();
    };
    EXPECT_EQ(write(f), write({f.key, f.label}));
  }
}

// Every time's stamp is its own, whatever times came before it: the same
// day again, a day kept in the same slot, the ends of a day, and numbers of
// fewer and of ten digits.
TEST(JsonWriter, TimesGiveTheirOwnStampsInAnyOrder) {
  // Times 0 and 86400 * 64 lie 64 days apart, as do 1263178800 and the one after it, so each pair
  // meets in one slot. 1263178800 then comes back after the other day has taken its place.
  const std::uint32_t k_times[] = {
      0,          86399,      86400,      1263178800, 1263178800 + 64 * 86400,
      1263178800, 1263178799, 0xFFFFFFFF, 1000000000, 999999999,
      5,          86400 * 64};
  json_capture capture;
  json_writer& w = capture.writer();
  w.open_input("x");
  w.open_list(field<"times", nullptr>);
  std::string expected = R"({"source":"x","times":[)";
  for (const std::uint32_t t : k_times) {
    w.time({nullptr, nullptr}, t);
    // A comma goes before each element but the first, which follows the opening bracket directly.
    if (expected.back() != '[') expected += ',';
    expected += R"({"epoch":)" + std::to_string(t) + R"(,"utc":")" + utc_timestamp(t) + "\"}";
  }
  w.close_list();
  w.close_input();
  EXPECT_EQ(capture.text(), expected + R"(],"warnings":[],"error":null})" + "\n");
}

TEST(JsonWriter, BitSetsNameWhatTheListingNamesAndKeepTheRest) {
  // 9 is 1 + 8, so Red is named and 8 stays unknown. 0x100 is a bit that the table's closing row,
  // 0xFFFFFFFF, also has, yet it must yield no name.
  const struct {
    std::uint32_t value;
    std::string expected;
  } cases[] = {
      {0, R"({"value":0,"names":[],"unknown":0})"},
      {6, R"({"value":6,"names":["Green","Blue"],"unknown":0})"},
      {9, R"({"value":9,"names":["Red"],"unknown":8})"},
      {0x100, R"({"value":256,"names":[],"unknown":256})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    json_capture capture;
    capture.writer().open_input("x");
    capture.writer().flags({"f", "F"}, c.value, k_colours);
    capture.writer().close_input();
    EXPECT_EQ(capture.text(), std::string(R"({"source":"x","f":)") + c.expected +
                                  R"(,"warnings":[],"error":null})"
                                  "\n");
  }
}

TEST(JsonWriter, EnumerationWithoutARowHasANullName) {
  json_capture capture;
  capture.writer().open_input("x");
  // The value equals that of the table's closing row, whose name is null: the row marks the end
  // and must not count as a match.
  capture.writer().enumeration({"e", "E"}, 0xFFFFFFFF, enumeration_table(k_colours));
  capture.writer().close_input();
  EXPECT_EQ(capture.text(),
            R"({"source":"x","e":{"value":4294967295,"name":null},"warnings":[],"error":null})"
            "\n");
}

TEST(JsonWriter, EnumerationNamesAreTheFirstEqualRowsEscapedWhereNeeded) {
  // 2 has two rows and must give the first, 3 has none and gives null, and 1 is asked for twice so
  // that its escaped name is seen to come out the same again.
  static const named_value k_odd[] = {
      {1, "Say \"hi\""}, {2, "Two"}, {2, "Second two"}, {300, "Big"}, {0xFFFFFFFF, nullptr}};
  json_capture capture;
  json_writer& w = capture.writer();
  w.open_input("x");
  w.open_list({"e", nullptr});
  for (const std::uint32_t value : {1u, 2u, 300u, 3u, 1u})
    w.enumeration({nullptr, nullptr}, value, enumeration_table(k_odd));
  w.close_list();
  w.close_input();
  EXPECT_EQ(
      capture.text(),
      R"({"source":"x","e":[{"value":1,"name":"Say \"hi\""},{"value":2,"name":"Two"},)"
      R"({"value":300,"name":"Big"},{"value":3,"name":null},{"value":1,"name":"Say \"hi\""}],)"
      R"("warnings":[],"error":null})"
      "\n");
}

TEST(JsonWriter, MessagesOutsideAnInputAreNotKept) {
  json_capture capture;
  // No input has been opened yet, so the error has no object to go to and must not turn up in the
  // next one.
  capture.writer().keep_message(message_kind::error, "Couldn't open x");
  capture.writer().open_input("y");
  capture.writer().close_input();
  EXPECT_EQ(capture.text(), R"({"source":"y","warnings":[],"error":null})"
                            "\n");
}

TEST(JsonWriter, AnInputCutShortStillGivesAWholeObject) {
  REQUIRE_PROGRAM(jq_path, "jq", "jq");
  json_capture capture;
  json_writer& w = capture.writer();
  w.open_input("cut");
  w.open_list({"shows", "Orvane Shows"});
  w.open_block({nullptr, "Orvane Show"});
  w.u32({"seconds", "Seconds"}, 1);
  // The list and the show are still open here. close_input closes both, and the error lands at the
  // end of the input's object, not inside the show.
  w.keep_message(message_kind::error, "Couldn't read cut: Input/output error");
  w.close_input();
  EXPECT_EQ(
      jq(jq_path, capture.text(), "."),
      R"({"source":"cut","shows":[{"seconds":1}],"warnings":[],"error":"Couldn't read cut: Input/output error"})"
      "\n");
}

TEST(JsonWriter, AMessageAfterCloseBelongsToTheInputJustClosed) {
  json_capture capture;
  json_writer& w = capture.writer();
  w.open_input("a");
  w.close_input();
  // The error must still reach a's object after close_input, so the end of that object can't be
  // settled until the next open_input or the flush.
  w.keep_message(message_kind::error, "Couldn't read a: Is a directory");
  w.open_input("b");
  w.keep_message(message_kind::warning, "Unexpected 0 guide:9");
  w.close_input();
  EXPECT_EQ(capture.text(),
            R"({"source":"a","warnings":[],"error":"Couldn't read a: Is a directory"})"
            "\n"
            R"({"source":"b","warnings":["Unexpected 0 guide:9"],"error":null})"
            "\n");
}

// Stands as the next sink behind json_output and records each line it is passed, whatever its
// kind, one per newline.
class recording_sink final : public message_sink {
 public:
  void report(message_kind, std::string_view line) override { lines += std::string(line) + "\n"; }
  std::string lines;
};

TEST(JsonWriter, KeepsTheMessageAndPassesItOnUnchanged) {
  orvane::memory_sink out;
  recording_sink next;
  json_output form(out, next);
  form.begin_input("x");
  form.report(message_kind::warning, "Unexpected 0 guide:9");
  form.report(message_kind::note, "Skipping channel 0: 0");
  form.end_input();
  // finish comes before the output is read, and its 0 says that writing went well. The note
  // reaches the next sink but not the object.
  EXPECT_EQ(form.finish(), 0);
  EXPECT_EQ(next.lines, "Unexpected 0 guide:9\nSkipping channel 0: 0\n");
  EXPECT_EQ(out.bytes(), R"({"source":"x","warnings":["Unexpected 0 guide:9"],"error":null})"
                         "\n");
}

// An input keeps its first thousand warnings and counts the rest, so that
// a damaged file's object stays small; standard error still gets them all.
TEST(JsonWriter, KeepsTheFirstThousandWarningsAndCountsTheRest) {
  REQUIRE_PROGRAM(jq_path, "jq", "jq");
  orvane::memory_sink out;
  recording_sink next;
  json_output form(out, next);
  // Each row gives the warnings sent, then what jq should report: how many were kept, the first,
  // the last and the number dropped. Of 1003, 1000 are kept and 3 dropped. One form serves all
  // three inputs, so the count has to start afresh with each.
  const struct {
    std::size_t warnings;
    const char* kept_and_dropped;
  } cases[] = {{1003, "[1000,\"Unexpected 1 guide:1\",\"Unexpected 1000 guide:1\",3]"},
               {1000, "[1000,\"Unexpected 1 guide:1\",\"Unexpected 1000 guide:1\",null]"},
               {1, "[1,\"Unexpected 1 guide:1\",\"Unexpected 1 guide:1\",null]"}};
  for (const auto& c : cases) {
    form.begin_input("x");
    for (std::size_t i = 1; i <= c.warnings; ++i) {
      form.report(message_kind::warning, "Unexpected " + std::to_string(i) + " guide:1");
    }
    // Sent after the limit is passed in the first case, and still kept: the limit is on warnings
    // alone.
    form.report(message_kind::error, "Error parsing orvane show 1");
    form.end_input();
  }
  EXPECT_EQ(form.finish(), 0);
  const std::string text = out.bytes();
  EXPECT_EQ(json_lines_fault(text), "");
  EXPECT_EQ(
      jq(jq_path, text,
         ".[] | [(.warnings | length), .warnings[0], .warnings[-1], .warnings_dropped]", {"-s"}),
      std::string(cases[0].kept_and_dropped) + "\n" + cases[1].kept_and_dropped + "\n" +
          cases[2].kept_and_dropped + "\n");
  // The count sits between the warnings and the error, and only when not 0.
  EXPECT_NE(text.find(R"(],"warnings_dropped":3,"error":"Error parsing orvane show 1"})"),
            std::string::npos);
  // jq gives null for a missing key as well as for a null value, so has is needed to show that the
  // key is really absent.
  EXPECT_EQ(jq(jq_path, text, "[.[] | has(\"warnings_dropped\")]", {"-s"}), "[true,false,false]\n");
  // The next sink gets every warning, the dropped ones too, and one error for each of the three
  // inputs: 2007 lines.
  EXPECT_EQ(std::count(next.lines.begin(), next.lines.end(), '\n'), 1003 + 1000 + 1 + 3);
}

}  // namespace

}  // namespace guidedump
