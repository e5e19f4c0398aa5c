// The text rule of the JSON and XMLTV forms: UTF-8 passes, other bytes are
// ISO-8859-1; escaping; the characters XML cannot hold are dropped.
#include "guidedump/core/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace guidedump {

namespace {

using namespace std::string_literals;

std::string json(const std::string& bytes) {
  std::string out;
  append_json_string(out, bytes);
  return out;
}

std::string xml(const std::string& bytes) {
  std::string out;
  append_xml_text(out, bytes);
  return out;
}

TEST(FieldText, EndsAtTheFirstNulOrTheFieldsEnd) {
  const char field[8] = {'H', 'E', 0, 'X', 'Y', 0, 0, 0};
  EXPECT_EQ(field_text(field, sizeof field), "HE");
  const char full[4] = {'A', 'B', 'C', 'D'};
  EXPECT_EQ(field_text(full, sizeof full), "ABCD");
  EXPECT_EQ(field_text(full, 0), "");
}

TEST(IsUtf8, AcceptsShortestFormsOnly) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ASCII text longer than eight bytes", true},
      {"caf\xc3\xa9", true},        // U+00E9
      {"\xe2\x82\xac", true},       // U+20AC
      {"\xf0\x9f\x93\xba", true},   // U+1F4FA
      {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF
      {"\xef\xbf\xbf", true},       // U+FFFF is UTF-8, if no XML character
      {"caf\xe9", false},           // ISO-8859-1
      {"\xc3", false},              // cut sequence
      {"abcdefgh\xc3", false},      // cut after a run of ASCII
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xf0\x80\x80\xaf", false},  // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\x80", false},  // lone continuation
      {"\xe2\x82", false},
      {"\xe2\x82\x41", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(is_utf8(c.bytes), c.valid);
  }
}

TEST(JsonString, EscapesQuotesBackslashesAndControlCharacters) {
  const struct {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"", R"("")"},
      {"News at 6", R"("News at 6")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"a\tb\nc\rd\be\ff", R"("a\tb\nc\rd\be\ff")"},
      {"\x01\x1f\x7f", R"("\u0001\u001f\u007f")"},
      {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
      {"\xc2\x85", R"("\u0085")"},  // U+0085, a C1 control, in UTF-8
      {"\xf0\x9f\x93\xba", "\"\xf0\x9f\x93\xba\""},
      // Not UTF-8: each byte is its ISO-8859-1 character.
      {"caf\xe9", "\"caf\xc3\xa9\""},
      {"\xff\xa0", "\"\xc3\xbf\xc2\xa0\""},
      {"\x85\x9f\x80", R"("\u0085\u009f\u0080")"},
      {"\xc3", "\"\xc3\x83\""},
      {"x\"\xe9\x01", "\"x\\\"\xc3\xa9\\u0001\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(json(c.bytes), c.expected);
  }
}

TEST(PlainText, EveryByteThatNeedsCareIsFoundAtEveryPlace) {
  // Texts with one byte that needs escaping (or, in XML, dropping) at each
  // place in turn; everything else passes unchanged.
  std::string printable;
  for (int c = 0x20; c < 0x7F; ++c) {
    if (c != '"' && c != '\\' && c != '&' && c != '<' && c != '>')
      printable += static_cast<char>(c);
  }
  ASSERT_TRUE(is_plain_json_text(printable));
  EXPECT_EQ(xml(printable), printable);
  for (const char special : {'\x00', '\x01', '\x1f', '"', '\\', '\x7f', '\x80', '\xff'}) {
    for (std::size_t at = 0; at < 17; ++at) {
      SCOPED_TRACE(testing::Message()
                   << "byte " << int(static_cast<unsigned char>(special)) << " at " << at);
      std::string text = printable.substr(0, 17);
      text[at] = special;
      EXPECT_FALSE(is_plain_json_text(text));
      EXPECT_NE(json(text), "\"" + text + "\"");
    }
  }
  for (const char special : {'&', '<', '>', '"', '\x01', '\x7f'}) {
    for (std::size_t at = 0; at < 17; ++at) {
      SCOPED_TRACE(testing::Message() << "byte " << int(special) << " at " << at);
      std::string text = printable.substr(0, 17);
      text[at] = special;
      EXPECT_NE(xml(text), text);
    }
  }
}

TEST(Hex, TwoLowerCaseDigitsAByte) {
  std::string out = "x";
  append_hex(out, "\x00\x7f\x80\xff"s);
  EXPECT_EQ(out, "x007f80ff");
}

TEST(XmlText, EscapesMarkupAndDropsWhatXmlCannotHold) {
  const struct {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"Tom & Jerry <live> \"now\" it's", "Tom &amp; Jerry &lt;live&gt; &quot;now&quot; it's"},
      {"a\tb\nc", "a\tb\nc"},
      {"a\rb\x01\x08\x0b\x0c\x1f\x7f"
       "c"s,
       "abc"},
      {"\x00z"s, "z"},
      {"x\xc2\x80\xc2\x9fy", "xy"},          // C1 controls in UTF-8
      {"x\x80\x9fy", "xy"},                  // C1 controls in ISO-8859-1
      {"x\xef\xbf\xbe\xef\xbf\xbfy", "xy"},  // U+FFFE, U+FFFF
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"caf\xe9 &", "caf\xc3\xa9 &amp;"},
      {"\xf0\x9f\x93\xba", "\xf0\x9f\x93\xba"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(xml(c.bytes), c.expected);
  }
}

TEST(XmlText, BlankWhenNothingButWhiteSpaceIsLeft) {
  EXPECT_TRUE(xml_text_is_blank(""));
  EXPECT_TRUE(xml_text_is_blank(" \t\n\r\x01\x7f"));
  EXPECT_FALSE(xml_text_is_blank(" a "));
  EXPECT_FALSE(xml_text_is_blank("\xe9"));
}

TEST(XmlText, WhiteSpaceWhenNothingButUnicodeWhiteSpaceIsLeft) {
  const struct {
    const char* bytes;
    bool white;
  } cases[] = {
      {"", true},
      {" \t\n\x01", true},
      {"\xa0", true},      // U+00A0 in ISO-8859-1
      {"\xc2\xa0", true},  // U+00A0 in UTF-8
      {" \xe1\x9a\x80\xe2\x80\x80\xe2\x80\x8a\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\x9f\xe3"
       "\x80\x80 ",
       true},
      {"\xa0\x85\xa0", true},   // U+0085 is dropped
      {"\xe2\x80\x8b", false},  // U+200B, a zero-width space, is no white space
      {"\xef\xbb\xbf", false},  // U+FEFF
      {"\xa0"
       "a",
       false},
      {"\xe9", false},
      {"\xf0\x9f\x93\xba", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(xml_text_is_white_space(c.bytes), c.white);
  }
}

}  // namespace

}  // namespace guidedump
