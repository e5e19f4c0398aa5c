/*
 * Runs xml_reader over small documents and compares the outcome, flattened to one string, with the
 * string expected. A recorder turns the reader's callbacks into text, and read_in_pieces feeds it
 * a document in chunks of a chosen size, giving back either the recorded events or the line and
 * error. Both tests read each of their listed documents whole and again in small pieces and want
 * the same string, so a result that depends on where the input was cut shows up as a mismatch.
 */
#include "commercial/core/lists/xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace commercial {

namespace {

// Writes down what the reader finds, one line an event.
class recorder : public xml_handler {
 public:
  // Gives the depth, the name and the attributes without quotes, as in "0<a x=1 y=2>"; an empty
  // value leaves a bare "a0=". This and the other callbacks return "", so an error seen by a test
  // comes from the reader and not from the handler.
  std::string start(std::string_view name, const std::vector<xml_attribute>& attributes,
                    std::size_t depth) override {
    std::string event = std::to_string(depth);
    event += '<';
    event += name;
    for (const xml_attribute& a : attributes) event += " " + a.name + "=" + a.value;
    events += event + ">";
    return "";
  }
  std::string end(std::string_view name, std::size_t depth) override {
    events += std::to_string(depth);
    events += "</";
    events += name;
    events += '>';
    return "";
  }
  // Each call gets its own brackets, so a text handed over in two pieces would read "[a][b]" and
  // fail a case that expects "[ab]".
  std::string text(std::string_view text) override {
    events += '[';
    events += text;
    events += ']';
    return "";
  }
  std::string events;
};

struct xml_case {
  const char* label;
  std::string document;
  std::string events;  // with an error: "LINE: error"
};

// Events recorded before an error are dropped: a failing document yields only "LINE: error". piece
// must be above zero, or the loop would never move on.
std::string read_in_pieces(const std::string& document, std::size_t piece) {
  recorder r;
  xml_reader reader(r);
  bool fed = true;
  for (std::size_t at = 0; fed && at < document.size(); at += piece)
    fed = reader.feed(std::string_view(document).substr(at, piece));
  // finish() is asked only when every feed succeeded, so the error of a failed feed is the one
  // reported.
  if (fed && reader.finish()) return r.events;
  return std::to_string(reader.line()) + ": " + reader.error();
}

// The elements are never closed. With 65 of them the depth limit of 64 is passed before the
// missing end tags can matter.
std::string nested(int depth) {
  std::string document;
  for (int i = 0; i < depth; ++i) document += "<a>";
  return document;
}

// A tag of count attributes a0='' a1='' ...
std::string with_attributes(int count) {
  std::string tag = "<a";
  for (int i = 0; i < count; ++i) tag += " a" + std::to_string(i) + "=''";
  return tag + "/>";
}

// Elements nested depth deep, each named with its depth and padded to size bytes.
std::string nested_names(int depth, std::size_t size) {
  std::string document;
  for (int i = 0; i < depth; ++i) {
    const std::string number = std::to_string(i);
    document += "<n";
    document += number;
    // The size counts the "n" and the digits: 818 with number "0" gives 2 bytes and 816 of
    // padding. A size below 1 plus the digits would wrap around in this unsigned subtraction.
    document.append(size - 1 - number.size(), 'x');
    document += '>';
  }
  return document;
}

TEST(XmlReader, ReadsWhatBreakListsUse) {
  const xml_case cases[] = {
      {"declaration, comment, nesting, empty element",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made -- by hand -->\n<a x='1' y=\"2\">"
       "<b/>t</a>\n",
       "0<a x=1 y=2>1<b>1</b>[t]0</a>"},
      {"entities and references", "<a v=\"&lt;&amp;&quot;\">&#65;&#x42;&gt;&apos;&#xe9;</a>",
       "0<a v=<&\">[AB>'\xC3\xA9]0</a>"},
      {"CDATA", "<a><![CDATA[<not a tag> & ]]]]></a>", "0<a>[<not a tag> & ]]]0</a>"},
      {"space after the root and a comment", "<a></a>\n<!-- end -->\n  \n", "0<a>0</a>"},
      {"space inside tags", "<a  x = '1' ></a >", "0<a x=1>0</a>"},
  };
  for (const xml_case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(read_in_pieces(c.document, c.document.size()), c.events);
    // Single bytes cut every entity, tag and "]]>" at each possible place. In the CDATA case
    // "]]]]>" must still leave two brackets as text, and the recorder adds the third.
    EXPECT_EQ(read_in_pieces(c.document, 1), c.events);
    EXPECT_EQ(read_in_pieces(c.document, 3), c.events);
  }
}

TEST(XmlReader, RefusesWhatItDoesNotRead) {
  const xml_case cases[] = {
      {"truncated", "<a>\n<b>", "2: the list ends before </b>"},
      {"truncated in a tag", "<a><b x='1", "1: the list ends inside a tag"},
      {"truncated in a comment", "<a><!-- x", "1: the list ends inside a comment"},
      {"mismatched", "<a>\n</b>", "2: </b> closes <a>"},
      {"closes nothing", "</a>", "1: </a> closes no element"},
      {"two roots", "<a/><b/>", "1: a second root element <b>"},
      {"text outside", "x<a/>", "1: text outside the root element"},
      {"text after the root", "<a>\n</a>\n\n  trailing junk\n", "4: text after the root element"},
      {"text after the root, then a comment", "<a/>junk<!-- -->", "1: text after the root element"},
      {"an entity after the root", "<a/>\n&amp;", "2: text after the root element"},
      {"nothing", " \n", "2: no root element"},
      {"doctype", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",
       "1: a DOCTYPE or other declaration, which is not read"},
      {"unknown entity", "<a>&nbsp;</a>", "1: unknown entity &nbsp;"},
      {"bare ampersand", "<a>AT&T</a>", "1: an & that starts no entity"},
      {"NUL reference", "<a>&#0;</a>", "1: unknown entity &#0;"},
      {"surrogate reference", "<a>&#xD800;</a>", "1: unknown entity &#xD800;"},
      {"not a name", "<1a/>", "1: <1a> is not a tag"},
      {"unquoted attribute", "<a x=1/>", "1: <a> has a malformed attribute"},
      {"attribute without space", "<a x='1'y='2'/>", "1: <a> has a malformed attribute"},
      {"twice the attribute", "<a x='1' x='2'/>", "1: <a> has two attributes x"},
      {"a < in a value", "<a x='<'/>", "1: <a> has a < in an attribute"},
      {"too deep", nested(65), "1: elements nested deeper than 64"},
      {"too many attributes", with_attributes(65), "1: <a> has more than 64 attributes"},
      {"open names past the limit", nested_names(5, 818) + nested_names(1, 7),
       "1: the names of the elements open at once pass 4096 bytes"},
      {"endless tag", "<a " + std::string(5000, 'x'), "1: a tag longer than 4096 bytes"},
      {"endless text", "<a>" + std::string(5000, 'x'), "1: a text longer than 4096 bytes"},
  };
  for (const xml_case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(read_in_pieces(c.document, c.document.size()), c.events);
    EXPECT_EQ(read_in_pieces(c.document, 2), c.events);
  }
  // At the limits: 64 attributes, and open names of 4,096 bytes in all,
  // the last of them an empty element that is never open.
  std::string events = "0<a";
  for (int i = 0; i < 64; ++i) events += " a" + std::to_string(i) + "=";
  EXPECT_EQ(read_in_pieces(with_attributes(64), 5), events + ">0</a>");
  // Five names of 818 bytes make 4,090, and one of 6 reaches 4,096 exactly; the refused case above
  // uses 7 and so 4,097.
  const std::string open_names =
      nested_names(5, 818) + nested_names(1, 6) + "<e" + std::string(100, 'x') + "/>";
  // The empty element's 101-byte name would pass the limit if it were counted. The only complaint
  // is the missing end tag of the innermost open element.
  EXPECT_EQ(read_in_pieces(open_names, 64), "1: the list ends before </n0xxxx>");
  // Space between elements may run on, and is not text.
  const std::string spaced = "<a>" + std::string(10000, ' ') + "<b/></a>";
  // 10,000 spaces are more than twice the token limit, yet they raise no error and leave no
  // brackets among the events.
  EXPECT_EQ(read_in_pieces(spaced, 100), "0<a>1<b>1</b>0</a>");
}

}  // namespace

}  // namespace commercial
