// The table of output forms: each row makes what the program prints with
// its option, within its size factor, and writes a file only when it names
// the file's type.
#include "guidedump/core/output_form_table.h"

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
#include "guidedump/core/output_factors.h"
#include "guidedump/core/output_forms.h"
#include "guidedump/testing/listing_testing.h"
#include "tests/support/run_program.h"

namespace guidedump {

namespace {

TEST(OutputFormTable, EachRowIsItsFormAtItsPlaceWithADistinctWord) {
  const std::span<const output_form_row> rows = output_form_rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].form, output_form::text);
  EXPECT_FALSE(rows[0].has_option);  // the default
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].word);
    EXPECT_EQ(static_cast<std::size_t>(rows[i].form), i);
    EXPECT_EQ(&output_form_of(rows[i].form), &rows[i]);
    EXPECT_FALSE(rows[i].word.empty());
    EXPECT_FALSE(rows[i].name.empty());
    EXPECT_EQ(rows[i].mime_type.empty(), rows[i].suffix.empty());
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(rows[j].word, rows[i].word);
  }
}

// The sample through every row's form, from memory into memory, against
// the program run with the row's option.
TEST(OutputFormTable, EachFormPrintsWhatTheProgramPrintsWithItsOption) {
  setenv("TZ", "UTC", 1);  // as the program is run
  tzset();
  const std::string sample = GUIDEDUMP_SAMPLE;
  const std::string text = read_file(sample);
  ASSERT_FALSE(text.empty());
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  for (const output_form_row& row : output_form_rows()) {
    SCOPED_TRACE(row.word);
    orvane::memory_sink out;
    collected_messages messages;
    {
      const std::unique_ptr<snapshot_output> form =
          make_output(row.form, out, system_local_time, messages);
      EXPECT_EQ(dump_input(*form, sample.c_str(), bytes), 0);
      EXPECT_EQ(form->finish(), 0);
    }
    std::vector<std::string> args;
    if (row.has_option) args.push_back("--" + std::string(row.word));
    args.push_back(sample);
    const run_result program = run_program(GUIDEDUMP_PATH, args);
    ASSERT_EQ(program.status, 0);
    EXPECT_EQ(out.bytes(), program.out);
    EXPECT_EQ(messages.text(), program.err);
    EXPECT_EQ(out.bytes().empty(), row.mime_type.empty());
    EXPECT_LE(out.bytes().size(), output_bound(row.factor, bytes.size(), sample.size()));
  }
}

}  // namespace

}  // namespace guidedump
