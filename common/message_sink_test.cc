/*
 * Checks how printf patterns are taken apart and looked up, and how a text is split into reported
 * lines. The recording sink flattens its reports into one string, so a single comparison covers
 * kind, content and order.
 */
#include "common/message_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "common/message_form.h"

namespace {

TEST(MessageForm, ConversionsOfAPatternComeInOrderWithTheirLengths) {
  constexpr std::string_view pattern = "Show %zu of %s: 100%% at %d, %llu bytes, %ld";
  // The "%%" counts as no conversion, so "d" follows "s"; the last entry asks one past the end.
  const std::string_view expected[] = {"zu", "s", "d", "llu", "ld", ""};
  for (std::size_t n = 0; n < std::size(expected); ++n)
    EXPECT_EQ(orvane::nth_conversion(pattern, n), expected[n]);
  constexpr orvane::message_form forms[] = {{"a", "A %s"}, {"b", "B"}};
  // Whole patterns are compared: "A" does not match "A %s".
  static_assert(orvane::is_listed(forms, "B") && !orvane::is_listed(forms, "A"));
}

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
    // The error kind has the number 2, hence each "2|" above.
    orvane::report_lines(sink, orvane::message_kind::error, c.text);
    EXPECT_EQ(sink.text, c.lines);
  }
}

}  // namespace
