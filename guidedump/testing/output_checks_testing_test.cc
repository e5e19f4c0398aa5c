// The checkers the fuzz targets run: each fault is found, good text passes.
#include "guidedump/testing/output_checks_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace guidedump {

namespace {

using namespace std::string_literals;

// Bad rows are meant to break one rule each, so that a failing row points to the check concerned.
// 18446744073709551616 is 2 to the power 64, one more than an unsigned 64-bit integer can hold,
// and must still pass. The row of 100 brackets goes beyond the reader's depth limit.
TEST(JsonLinesFault, AcceptsJsonLinesAndFindsEachFault) {
  const struct {
    std::string text;
    bool good;
  } cases[] = {
      {"", true},
      {"{}\n", true},
      {"{\"a\":[1,-2.5e+3,0,true,false,null,\"x\\u00e9\\ud83d\\udcfa\\n\"]}\n[]\n", true},
      {"\"caf\xc3\xa9\"\n", true},
      {"{}", false},      // no newline
      {"{}\n\n", false},  // an empty line
      {"{\"a\":1,}\n", false},
      {"{\"a\" 1}\n", false},
      {"[1 2]\n", false},
      {"[01]\n", false},
      {"[1.]\n", false},
      {"[\"a\nb\"]\n", false},  // a line ends inside a string
      {"[\"\x01\"]\n", false},
      {"[\"caf\xe9\"]\n", false},  // not UTF-8
      {"[\"\\x\"]\n", false},
      {"[\"\\ud800\"]\n", false},
      {"[\"\\udc00\"]\n", false},
      {"[\"abc]\n", false},
      {"[tru]\n", false},
      {"{} {}\n", false},
      {"18446744073709551616\n", true},  // numbers of any size are JSON
      {std::string(100, '[') + std::string(100, ']') + "\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    // Compares only whether a fault was found, so the wording of the messages can change without
    // touching the table; the fault text is printed when a row fails.
    EXPECT_EQ(json_lines_fault(c.text).empty(), c.good) << json_lines_fault(c.text);
  }
}

// The long good row joins both quote styles, all five predefined entities, decimal and hexadecimal
// references, and white space before "/>". U+FFFE is tried twice, as a reference and as the raw
// bytes EF BF BE, because the two take different paths through the checker.
TEST(XmlFault, AcceptsWellFormedXmlAndFindsEachFault) {
  const struct {
    std::string text;
    bool good;
  } cases[] = {
      {"<tv/>", true},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv a=\"1\" b='&amp;&lt;&gt;&quot;&apos;'>\n"
       "  <p x=\"y\">t&#233;&#x1F4FA; caf\xc3\xa9\t</p>\n  <e />\n</tv>\n",
       true},
      {"", false},
      {"<tv>", false},
      {"<tv></v>", false},
      {"<tv><a></tv></a>", false},
      {"<tv/><tv/>", false},
      {"text<tv/>", false},
      {"<tv>a < b</tv>", false},
      {"<tv>&nbsp;</tv>", false},
      {"<tv>&amp</tv>", false},
      {"<tv>&#0;</tv>", false},
      {"<tv>&#xFFFE;</tv>", false},
      {"<tv>\x01</tv>", false},
      {"<tv>caf\xe9</tv>", false},
      {"<tv>\xef\xbf\xbe</tv>", false},
      {"<tv a=1/>", false},
      {"<tv a=\"1\"b=\"2\"/>", false},
      {"<tv a=\"1\" a=\"2\"/>", false},
      {"<tv a=\"<\"/>", false},
      {"<tv a=\"1/>", false},
      {"<1tv/>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(xml_fault(c.text).empty(), c.good) << xml_fault(c.text);
  }
}

}  // namespace

}  // namespace guidedump
