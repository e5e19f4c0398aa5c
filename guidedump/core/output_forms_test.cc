// The output forms: which messages make an input damaged for --check, and
// a whole input run from memory, which prints what the program prints.
#include "guidedump/core/output_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/byte_sink.h"
#include "guidedump/cli/system_local_time.h"
#include "guidedump/testing/listing_testing.h"
#include "tests/support/run_program.h"

namespace guidedump {

namespace {

class recording_sink final : public message_sink {
 public:
  void report(message_kind, std::string_view line) override { lines += std::string(line) + "\n"; }
  std::string lines;
};

TEST(OutputForms, CheckCountsWarningsAndErrorsAsDamageNotNotes) {
  const struct {
    message_kind kind;
    bool damaged;
  } cases[] = {
      {message_kind::warning, true},
      {message_kind::error, true},
      {message_kind::note, false},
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

// --check names an input on a line of its own before its first message;
// an input without messages, and the run's own messages, are not named.
TEST(OutputForms, CheckNamesAnInputBeforeItsFirstMessage) {
  recording_sink next;
  check_output form(next);
  form.report(message_kind::error, "before");
  form.begin_input("a");
  form.report(message_kind::warning, "one");
  form.report(message_kind::note, "two");
  form.end_input();
  form.begin_input("b");
  form.end_input();
  form.begin_input("c");
  form.report(message_kind::error, "three");
  form.end_input();
  form.report(message_kind::error, "after");
  EXPECT_EQ(next.lines, "before\na:\none\ntwo\nc:\nthree\nafter\n");
}

// The sample snapshot driven through the core from memory into memory
// gives, byte for byte, what the program prints for the file, in every
// form, with the same messages.
TEST(OutputForms, SampleFromMemoryIsWhatTheProgramPrintsInEveryForm) {
  setenv("TZ", "UTC", 1);  // as the program is run
  tzset();
  const std::string sample = GUIDEDUMP_SAMPLE;
  const std::string text = read_file(sample);
  ASSERT_FALSE(text.empty());
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  const struct {
    const char* option;
    std::unique_ptr<snapshot_output> (*make)(orvane::byte_sink& out, message_sink& next);
  } cases[] = {
      {nullptr,
       [](orvane::byte_sink& out, message_sink& next) -> std::unique_ptr<snapshot_output> {
         return std::make_unique<listing_output>(out, system_local_time, next);
       }},
      {"--json",
       [](orvane::byte_sink& out, message_sink& next) -> std::unique_ptr<snapshot_output> {
         return std::make_unique<json_output>(out, next);
       }},
      {"--xmltv",
       [](orvane::byte_sink& out, message_sink& next) -> std::unique_ptr<snapshot_output> {
         return std::make_unique<xmltv_output>(out, next);
       }},
      {"--check",
       [](orvane::byte_sink& out, message_sink& next) -> std::unique_ptr<snapshot_output> {
         static_cast<void>(out);
         return std::make_unique<check_output>(next);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option != nullptr ? c.option : "listing");
    orvane::memory_sink out;
    collected_messages messages;
    {
      const std::unique_ptr<snapshot_output> form = c.make(out, messages);
      EXPECT_EQ(dump_input(*form, sample.c_str(), bytes), 0);
      EXPECT_EQ(form->finish(), 0);
    }
    std::vector<std::string> args;
    if (c.option != nullptr) args.push_back(c.option);
    args.push_back(sample);
    const run_result program = run_program(GUIDEDUMP_PATH, args);
    ASSERT_EQ(program.status, 0);
    if (c.option == nullptr) {
      EXPECT_NE(out.bytes().find("    Orvane Show {\n"), std::string::npos);
    }
    EXPECT_EQ(out.bytes(), program.out);
    EXPECT_EQ(messages.text(), program.err);
  }
}

}  // namespace

}  // namespace guidedump
