#include "common/message_sink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each line as "<kind number>|<line>;".
class recording_sink final : public orvane::message_sink {
 public:
  void report(orvane::message_kind kind, std::string_view line) override {
    text += std::to_string(static_cast<int>(kind)) + "|" + std::string(line) + ";";
  }
  std::string text;
};

TEST(MessageSink, ReportLinesGivesEachLineWithoutItsLineFeed) {
  const struct {
    const char* text;
    const char* lines;
  } cases[] = {
      {"", ""},
      {"*** ERROR: one\n", "2|*** ERROR: one;"},
      {"*** ERROR: \n\nUsage\n", "2|*** ERROR: ;2|;2|Usage;"},
      {"\n", "2|;"},
      // A last line without its line feed is still a line.
      {"a\nb", "2|a;2|b;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    recording_sink sink;
    orvane::report_lines(sink, orvane::message_kind::error, c.text);
    EXPECT_EQ(sink.text, c.lines);
  }
}

}  // namespace
