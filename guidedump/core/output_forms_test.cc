// The --check form: which messages make an input damaged.
#include "guidedump/core/output_forms.h"

#include <gtest/gtest.h>

#include <string>

namespace guidedump {

namespace {

class recording_sink final : public message_sink {
 public:
  void report(message_kind, std::string_view line) override { lines += std::string(line) + "\n"; }
  std::string lines;
};

TEST(CheckSink, SoftChecksAndParseErrorsAreDamageNotesAndReadErrorsAreNot) {
  const struct {
    message_kind kind;
    bool damaged;
  } cases[] = {
      {message_kind::soft_check, true},
      {message_kind::parse_error, true},
      {message_kind::note, false},
      {message_kind::read_error, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    recording_sink next;
    check_output form(next);
    EXPECT_FALSE(form.damaged());
    form.report(c.kind, "a message");
    EXPECT_EQ(form.damaged(), c.damaged);
    EXPECT_EQ(next.lines, "a message\n");
  }
}

}  // namespace

}  // namespace guidedump
