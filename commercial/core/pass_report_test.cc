/*
 * Checks the closing steps of a pass on small indexes built in memory. The listing tests go
 * through list_pass, which runs run_listing_pass and gathers its status, listing, messages and
 * result into one value to compare. The other tests fill a break_pass_result or break_list by hand
 * and call the reporting function directly. Messages are caught by a collecting_sink, which gives
 * both their text and their lines with a kind.
 */
#include "commercial/core/pass_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "commercial/core/pass_messages.h"
#include "commercial/testing/index_testing.h"
#include "commercial/testing/message_sink_testing.h"
#include "common/byte_sink.h"

namespace commercial {

namespace {

struct listed {
  int status = 0;
  std::string listing;
  std::string messages;
  break_pass_result result;
};

// The listing pass over the records of index, with the breaks of spans
// added, as the index x.idx.
listed list_pass(std::string index, const std::vector<time_span>& spans, bool dry_run,
                 orvane::byte_sink* sink = nullptr) {
  // index came by value, so the writable view of its bytes below is of this call's own copy and a
  // caller can list the same index twice.
  listed l;
  orvane::memory_sink memory;
  collecting_sink messages;
  break_pass_options options;
  options.breaks = spans;
  options.mode = spans.empty() ? break_mode::keep : break_mode::add;
  std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(index.data()), index.size());
  memory_records input(bytes);
  // With a sink given, memory receives nothing and l.listing stays empty.
  break_listing listing(list_format::edl, sink != nullptr ? *sink : memory);
  l.status = run_listing_pass(input, options, listing, "x.idx", dry_run, messages, l.result);
  l.listing = memory.bytes();
  l.messages = messages.text();
  return l;
}

// A dry run's listing ends with the count of the records that would change;
// a listing without --dry-run does not.
TEST(PassReport, DryRunListingEndsWithTheCountOfRecordsThatWouldChange) {
  const std::string index = make_record(0, 0) + make_record(0, 0) + make_record(0, k_second) +
                            make_record(1, 2 * k_second);
  // Record 0 is the header; records 1 to 3 lie at 0, 1 and 2 seconds, with flags 0, 0 and 1. A
  // span of 0 to 0 changes record 1, and one up to 1 second also record 2. Stretching it to 2
  // seconds takes in record 3, which has its flag already, so the count stays 2.
  const struct {
    std::vector<time_span> spans;
    std::string last_line;
  } cases[] = {
      {{}, "## 0 records would change\n"},
      {{{0, 0}}, "## 1 record would change\n"},
      {{{0, k_second}}, "## 2 records would change\n"},
      {{{0, 2 * k_second}}, "## 2 records would change\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last_line);
    const listed plain = list_pass(index, c.spans, false);
    const listed dry = list_pass(index, c.spans, true);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(dry.status, 0);
    // The plain listing must be a prefix of the dry one, so the dry run alters no other line and
    // finish() puts nothing after the count.
    EXPECT_EQ(dry.listing, plain.listing + c.last_line);
    EXPECT_EQ(dry.messages, "");
  }
}

// A listing whose times go back is noted with the index's name, and still
// finished.
TEST(PassReport, ListingWhoseTimesGoBackIsNoted) {
  const std::string index = make_record(0, 0) + make_record(1, 2 * k_second) +
                            make_record(1, k_second) + make_record(0, 3 * k_second);
  const listed l = list_pass(index, {}, true);
  EXPECT_EQ(l.status, 0);
  // Record 2, at 1 second, follows record 1 at 2 seconds; the number counts the header as record
  // 0.
  EXPECT_EQ(l.messages, backwards_note("x.idx", 2));
  EXPECT_NE(l.listing.find("## 0 records would change\n"), std::string::npos);
}

// Refuses every write. The using-declaration keeps the base's other write overloads visible, which
// the override would otherwise hide.
class failing_sink final : public orvane::byte_sink {
 public:
  using byte_sink::write;
  int write(std::string_view) override { return 28; }
};

// A listing that cannot be written fails the pass as a write.
TEST(PassReport, ListingThatCannotBeWrittenFailsThePass) {
  failing_sink sink;
  const listed l = list_pass(make_record(0, 0) + make_record(1, 0), {}, true, &sink);
  EXPECT_EQ(l.status, -1);
  EXPECT_EQ(l.result.failure, marking_failure::write);
  EXPECT_EQ(l.result.error, 28);
  // The pass itself went well and only finish() failed; run_listing_pass records that in result
  // and leaves the message to report_pass_failure.
  EXPECT_EQ(l.messages, "");
}

TEST(PassReport, FailureIsReportedOnlyWhenThePassFailed) {
  break_pass_result result;
  result.failure = marking_failure::read;
  result.error = 5;
  collecting_sink passed;
  // result describes a read failure here too, yet status 0 alone decides that nothing is reported.
  EXPECT_FALSE(report_pass_failure(0, result, passed));
  EXPECT_EQ(passed.text(), "");
  collecting_sink failed;
  EXPECT_TRUE(report_pass_failure(-1, result, failed));
  EXPECT_EQ(failed.text(), "*** ERROR: Couldn't read input: Input/output error\n");
  // An ASSERT, since indexing lines()[0] needs the line to exist.
  ASSERT_EQ(failed.lines().size(), 1u);
  EXPECT_EQ(failed.lines()[0].kind, orvane::message_kind::error);
}

TEST(PassReport, PartialRecordIsWarnedWithItsFate) {
  // 1 and 31 are the shortest and longest partial records, and 1 also checks the singular "byte".
  // 0 means the index ended on a whole record and must give no message.
  const struct {
    std::size_t bytes;
    fragment_fate fate;
    std::string text;
  } cases[] = {
      {1, fragment_fate::ignored,
       "*** WARNING: input ends with a partial record of 1 byte; ignored\n"},
      {31, fragment_fate::left_unchanged,
       "*** WARNING: input ends with a partial record of 31 bytes; left unchanged\n"},
      {2, fragment_fate::copied_unchanged,
       "*** WARNING: input ends with a partial record of 2 bytes; copied unchanged\n"},
      {0, fragment_fate::ignored, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    break_pass_result result;
    result.fragment_bytes = c.bytes;
    collecting_sink messages;
    report_fragment(result, c.fate, messages);
    EXPECT_EQ(messages.text(), c.text);
    for (const auto& line : messages.lines()) EXPECT_EQ(line.kind, orvane::message_kind::warning);
  }
}

TEST(PassReport, BreakListNotesAreNotedOnlyWhenThereAreAny) {
  break_list list;
  collecting_sink none;
  report_break_list_notes("rec.txt", list, none);
  EXPECT_EQ(none.text(), "");
  // A count of skipped lines is enough to make break_list_notes return text; the list holds no
  // breaks.
  list.skipped = 2;
  collecting_sink some;
  report_break_list_notes("rec.txt", list, some);
  // The expected text comes from the same function the report uses, so this checks that it is
  // passed on whole, not how it is worded.
  EXPECT_EQ(some.text(), break_list_notes("rec.txt", list));
  ASSERT_FALSE(some.lines().empty());
  EXPECT_EQ(some.lines()[0].kind, orvane::message_kind::note);
}

}  // namespace

}  // namespace commercial
