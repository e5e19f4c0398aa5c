/*
 * Pins the contents of the named-value tables, so that an added, lost or moved row shows up as a
 * failure. A helper counts rows up to the null name, and the first test compares that count with a
 * fixed number per table. The other tests index rows directly, checking how value and position
 * relate and spot-checking names. Changing a table therefore means updating the numbers here too.
 */
#include "guidedump/core/tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace guidedump {

namespace {

// Rows before the end row.
int rows(const named_value* table) {
  int n = 0;
  while (table[n].name != nullptr) ++n;
  return n;
}

TEST(Tables, EveryTableHasItsRowsAndEndRow) {
  struct {
    const char* name;
    const named_value* table;
    int rows;
  } const cases[] = {
      {"guide_header_flags_table", guide_header_flags_table, 1},
      {"program_flags_table", program_flags_table, 29},
      {"mpaa_rating_table", mpaa_rating_table, 7},
      {"genre_table", genre_rows, 176},
      {"input_source_table", input_source_rows, 4},
      {"quality_table", quality_rows, 3},
      {"show_flags_table", show_flags_table, 4},
      {"ivs_status_table", ivs_status_rows, 11},
      {"service_tier_table", service_tier_rows, 5},
      {"device_table", device_rows, 54},
      {"guide_channel_type_table", guide_channel_type_rows, 4},
      {"days_of_week_table", days_of_week_table, 7},
      {"guide_channel_flags_table", guide_channel_flags_table, 3},
      {"theme_flags_table", theme_flags_table, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Must stop the test on a mismatch, because the lines below index the table by the expected
    // count and could run past its end.
    ASSERT_EQ(rows(c.table), c.rows);
    EXPECT_EQ(c.table[c.rows].value, 0xFFFFFFFFu);
    for (int i = 0; i < c.rows; ++i) EXPECT_GT(std::strlen(c.table[i].name), 0u);
  }
}

TEST(Tables, GenreCodesAreTheirRowNumbers) {
  for (int i = 0; i < 176; ++i) EXPECT_EQ(genre_rows[i].value, static_cast<std::uint32_t>(i + 1));
  EXPECT_STREQ(genre_rows[0].name, "Action");
  EXPECT_STREQ(genre_rows[4].name, "Animated");
  EXPECT_STREQ(genre_rows[91].name, "News");
  EXPECT_STREQ(genre_rows[146].name, "FrenchBiographie");
  EXPECT_STREQ(genre_rows[175].name, "FrenchWestern");
}

TEST(Tables, DeviceValuesSixtyFourOnRepeatTheFirstNames) {
  for (int n = 0; n < 27; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(device_rows[n].value, static_cast<std::uint32_t>(n));
    // The second block starts at row 27, right after the 27 first names: n = 23 compares row 50,
    // value 87, with row 23.
    EXPECT_EQ(device_rows[27 + n].value, static_cast<std::uint32_t>(64 + n));
    EXPECT_STREQ(device_rows[27 + n].name, device_rows[n].name);
  }
  EXPECT_STREQ(device_rows[0].name, "Standard");
  EXPECT_STREQ(device_rows[7].name, "Non-Addressable Converter");
  EXPECT_STREQ(device_rows[26].name, "Zenith");
}

TEST(Tables, ProgramFlagsHaveOneBitEachAndNoRowForBitsEightToTen) {
  std::uint32_t seen = 0;
  for (int i = 0; i < 29; ++i) {
    const std::uint32_t v = program_flags_table[i].value;
    // v & (v - 1) clears the lowest set bit, so 0 means that v has no second one.
    EXPECT_EQ(v & (v - 1), 0u) << program_flags_table[i].name;
    EXPECT_EQ(seen & v, 0u);
    EXPECT_GT(v, seen);  // in bit order
    seen |= v;
  }
  // All 32 bits except 0x100, 0x200 and 0x400: 0xFFFFF8FF.
  EXPECT_EQ(seen, ~0x700u);
  EXPECT_STREQ(program_flags_table[8].name, "TV-14");
  EXPECT_STREQ(program_flags_table[28].name, "Movie:V");
}

TEST(Tables, MisspelledNamesStayAsTheyAre) {
  EXPECT_STREQ(show_flags_table[2].name, "AutoSkip explicitely set");
  EXPECT_EQ(show_flags_table[3].value, 0x10u);
  EXPECT_STREQ(ivs_status_rows[10].name, "Internet File Not Found");
}

}  // namespace

}  // namespace guidedump
