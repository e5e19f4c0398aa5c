// The output forms: which messages make an input damaged for --check, a
// snapshot read from pieces with its source's rest, and a whole input run
// from memory, which prints what the program prints.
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
#include "guidedump/core/message_forms.h"
#include "guidedump/testing/listing_testing.h"
#include "tests/support/run_program.h"

namespace guidedump {

namespace {

// The page tells a message's form by its pattern and says it by its name.
TEST(MessageForms, EachFormHasANameAndAPatternOfItsOwn) {
  for (std::size_t i = 0; i < k_message_forms.size(); ++i) {
    SCOPED_TRACE(k_message_forms[i].name);
    for (std::size_t j = i + 1; j < k_message_forms.size(); ++j) {
      EXPECT_NE(k_message_forms[i].name, k_message_forms[j].name);
      EXPECT_NE(k_message_forms[i].pattern, k_message_forms[j].pattern);
    }
  }
}

// Drops the kind and ends each line with a line feed, so that a test compares everything forwarded
// as one string.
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

// A snapshot in memory whose rest reads as chosen, counting its releases.
class rest_source final : public piece_source {
 public:
  rest_source(std::span<const std::uint8_t> bytes, read_end rest) : in_(bytes), rest_(rest) {}
  read_end read(std::size_t size) override { return in_.read(size); }
  std::span<const std::uint8_t> bytes() const override { return in_.bytes(); }
  read_end read_rest() override {
    ++rest_reads;
    return rest_;
  }
  void release() override { ++releases; }
  int rest_reads = 0;
  int releases = 0;

 private:
  memory_source in_;
  read_end rest_;
};

// The sample is handed on after its rest is read, unless that read fails;
// a snapshot cut short has its rest read too; the pieces are freed once.
TEST(OutputForms, DumpPiecesReadsTheRestAndHandsOnWhatWasRead) {
  setenv("TZ", "UTC", 1);
  tzset();
  const std::string text = read_file(GUIDEDUMP_SAMPLE);
  ASSERT_FALSE(text.empty());
  const std::span<const std::uint8_t> whole(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  const struct {
    const char* label;
    std::size_t size;
    read_end rest;
    parse_end end;
    bool handed_on;
  } cases[] = {
      {"whole", text.size(), read_end::complete, parse_end::complete, true},
      {"rest unread", text.size(), read_end::read_error, parse_end::read_error, false},
      {"cut short", 40, read_end::complete, parse_end::failed, true},
      {"cut short, rest unread", 40, read_end::read_error, parse_end::read_error, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::span<const std::uint8_t> bytes = whole.first(c.size);
    // What the input's block holds when the snapshot is handed on, and
    // when nothing is.
    orvane::memory_sink handed_on;
    orvane::memory_sink empty;
    {
      collected_messages messages;
      listing_output form(handed_on, system_local_time, messages);
      dump_input(form, "x", bytes);
      EXPECT_EQ(form.finish(), 0);
      listing_output empty_form(empty, system_local_time, messages);
      empty_form.begin_input("x");
      empty_form.end_input();
      EXPECT_EQ(empty_form.finish(), 0);
    }
    orvane::memory_sink out;
    collected_messages messages;
    rest_source in(bytes, c.rest);
    {
      listing_output form(out, system_local_time, messages);
      form.begin_input("x");
      EXPECT_EQ(dump_pieces(in, form, 0), c.end);
      form.end_input();
      EXPECT_EQ(form.finish(), 0);
    }
    EXPECT_EQ(in.rest_reads, 1);
    EXPECT_EQ(in.releases, 1);
    EXPECT_EQ(out.bytes(), c.handed_on ? handed_on.bytes() : empty.bytes());
  }
}

// The sample snapshot driven through the core from memory into memory
// gives, byte for byte, what the program prints for the file, in every
// form, with the same messages.
TEST(OutputForms, SampleFromMemoryIsWhatTheProgramPrintsInEveryForm) {
  // tzset makes the C library take up the new TZ; the listing prints local time, so a different
  // zone here would change its bytes.
  setenv("TZ", "UTC", 1);  // as the program is run
  tzset();
  const std::string sample = GUIDEDUMP_SAMPLE;
  const std::string text = read_file(sample);
  ASSERT_FALSE(text.empty());
  // A view into text, not a copy: text has to outlive every case below.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  const struct {
    const char* option;
    // A plain function pointer is enough, since the lambdas capture nothing; each case gets a new
    // form on its own sinks.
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
         // This form has no byte sink, so out stays empty and the comparison below requires
         // --check to print nothing on standard output.
         static_cast<void>(out);
         return std::make_unique<check_output>(next);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option != nullptr ? c.option : "listing");
    orvane::memory_sink out;
    collected_messages messages;
    {
      // The form refers to out and messages, so it is destroyed before them. finish has to run
      // first: xmltv_output writes its document only there, and buffered bytes reach out only on a
      // flush.
      const std::unique_ptr<snapshot_output> form = c.make(out, messages);
      EXPECT_EQ(dump_input(*form, sample.c_str(), bytes), 0);
      EXPECT_EQ(form->finish(), 0);
    }
    std::vector<std::string> args;
    if (c.option != nullptr) args.push_back(c.option);
    args.push_back(sample);
    const run_result program = run_program(GUIDEDUMP_PATH, args);
    ASSERT_EQ(program.status, 0);
    // Equal outputs could both lack the shows; this line proves that the listing got as far as
    // one.
    if (c.option == nullptr) {
      EXPECT_NE(out.bytes().find("    Orvane Show {\n"), std::string::npos);
    }
    EXPECT_EQ(out.bytes(), program.out);
    EXPECT_EQ(messages.text(), program.err);
  }
}

}  // namespace

}  // namespace guidedump
