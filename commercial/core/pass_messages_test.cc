/*
 * Checks the wording of the pass's messages and the table of forms behind them. The first test
 * compares whole messages, prefix and line feed included, with the text a user would read; the
 * others check that the forms can be told apart and that message_text fills the holes in order.
 */
#include "commercial/core/pass_messages.h"

#include <gtest/gtest.h>

#include "commercial/core/message_forms.h"

#include <string>
#include <utility>

namespace commercial {

namespace {

TEST(PassMessages, MessagesReadAsTheProgramPrintsThem) {
  break_pass_result read_failure;
  read_failure.failure = marking_failure::read;
  // The texts expected for 5 and 28 are the C library's own, through strerror, so these two cases
  // hold only where it words those numbers this way.
  read_failure.error = 5;
  break_pass_result write_failure;
  write_failure.failure = marking_failure::write;
  write_failure.error = 28;
  const std::pair<std::string, std::string> cases[] = {
      {error_message("Couldn't open file to read"), "*** ERROR: Couldn't open file to read\n"},
      {foreign_file_error("a.ts", foreign_kind::mpeg_transport_stream),
       "*** ERROR: a.ts is an MPEG transport stream, not an index file\n"},
      {pass_failure_error(read_failure), "*** ERROR: Couldn't read input: Input/output error\n"},
      {pass_failure_error(write_failure),
       "*** ERROR: Couldn't write output: No space left on device\n"},
      {skipped_lines_note("l.edl", 1),
       "*** NOTE: l.edl: skipped 1 line that is not a break (mute, scene marker or two fields)\n"},
      {skipped_lines_note("l.edl", 2),
       "*** NOTE: l.edl: skipped 2 lines that are not breaks (mute, scene marker or two "
       "fields)\n"},
      {backwards_note("x.idx", 7),
       "*** NOTE: x.idx: times go backwards at record 7; breaks are listed run by run\n"},
      {left_out_note("x.idx", 1),
       "*** NOTE: x.idx: left out 1 break that ends before the first record's time\n"},
      {left_out_note("x.idx", 3),
       "*** NOTE: x.idx: left out 3 breaks that end before the first record's time\n"},
      {fragment_warning(1, "ignored"),
       "*** WARNING: input ends with a partial record of 1 byte; ignored\n"},
      {fragment_warning(31, "left unchanged"),
       "*** WARNING: input ends with a partial record of 31 bytes; left unchanged\n"},
      {closing_entry_note("l.txt", 9),
       "*** NOTE: l.txt:9: skipped the closing entry at the last frame, which is not a break\n"},
  };
  // The cases cover both the singular and the plural forms, which are separate entries in the
  // table.
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

// The page tells a message's form by its pattern and says it by its name.
TEST(PassMessages, EachFormHasANameAndAPatternOfItsOwn) {
  for (std::size_t i = 0; i < k_message_forms.size(); ++i) {
    SCOPED_TRACE(k_message_forms[i].name);
    // Starting at i + 1 compares each pair once and no form with itself: 17 forms make 136 pairs.
    for (std::size_t j = i + 1; j < k_message_forms.size(); ++j) {
      EXPECT_NE(k_message_forms[i].name, k_message_forms[j].name);
      EXPECT_NE(k_message_forms[i].pattern, k_message_forms[j].pattern);
    }
  }
}

TEST(PassMessages, AFormsTextHasItsValuesInItsHolesInOrder) {
  // A lone "%" in a value is plain text and must come through untouched.
  EXPECT_EQ(message_text("%s:%s: %s", {"a.edl", "3", "50% is not a time"}),
            "a.edl:3: 50% is not a time");
  // Empty values still use up their holes, so only the pattern's own ": " is left.
  EXPECT_EQ(message_text("%s: %s", {"", ""}), ": ");
  // Without values a "%s" would vanish from the text, so equality also shows that this pattern has
  // no hole.
  EXPECT_EQ(message_text(k_frame_rate_error), k_frame_rate_error);
}

}  // namespace

}  // namespace commercial
