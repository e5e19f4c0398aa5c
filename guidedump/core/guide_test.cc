// Record parsers of module "guide": header, group data, channel and headend
// channel, show, guide channel and theme.
#include "guidedump/core/guide.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "guidedump/testing/parser_testing.h"
#include "guidedump/testing/snapshot_builder.h"

namespace guidedump {

namespace {

std::string guide_line(const std::string& expression) {
  return unexpected_line("guide", expression);
}

// What parsing the bytes prints on standard error; the parse must succeed.
template <typename Record>
std::string checks_of(const std::vector<std::uint8_t>& bytes,
                      int (*parse)(orvane::be_cursor&, Record&, message_sink&)) {
  Record record{};
  orvane::be_cursor c = cursor_over(bytes);
  // Starting from -1 makes a parse that never ran fail the expectation below. That expectation
  // cannot be an ASSERT, which returns without a value and so needs a void function.
  int result = -1;
  const std::string err = messages_of([&](message_sink& m) { result = parse(c, record, m); });
  EXPECT_EQ(result, 0);
  return err;
}

// ---- guide header ----

TEST(GuideHeader, FieldsAtTheirOffsets) {
  using R = guide_header;
  // flags, at offset 28, is not in this list: the parser keeps a single bit of it, which
  // FlagsKeepOnlyBitZero covers. The seven fields here and flags fill the 32-byte header.
  expect_fields_at_offsets<R>(
      bytes_of(make_header(2)), parse_guide_header,
      {FIELD(R, version, 0, 4), FIELD(R, struct_size, 4, 4), FIELD(R, num_channels_1, 8, 4),
       FIELD(R, num_channels_2, 12, 4), FIELD(R, group_data_offset, 16, 4),
       FIELD(R, channel_offset, 20, 4), FIELD(R, show_offset, 24, 4)});
}

TEST(GuideHeader, FlagsKeepOnlyBitZero) {
  // stored goes into the file bytes and parsed is what must come out, which is stored & 1:
  // 0xFFFFFFFE gives 0. The other 31 bits are dropped without a message, so the expected text is
  // empty in every row.
  const struct {
    std::uint32_t stored, parsed;
  } cases[] = {{0xFFFFFFFF, 1}, {0xFFFFFFFE, 0}, {1, 1}, {0x80000000, 0}, {0, 0}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.stored);
    std::vector<std::uint8_t> bytes = bytes_of(make_header(1));
    put_at(bytes, 28, 4, t.stored);
    guide_header h{};
    orvane::be_cursor c = cursor_over(bytes);
    EXPECT_EQ(messages_of([&](message_sink& m) { EXPECT_EQ(parse_guide_header(c, h, m), 0); }), "");
    EXPECT_EQ(h.flags, t.parsed);
  }
}

TEST(GuideHeader, SoftChecksReportEachUnexpectedValueInOrder) {
  // damage edits a valid header for two channels, and lines lists the checks that must then fail,
  // in the order the parser makes them. An unexpected value is reported and parsing goes on with
  // result 0, so one header can yield several lines, up to all six in the zeroed case.
  const struct {
    const char* name;
    std::function<void(guide_header&)> damage;
    std::vector<std::string> lines;
  } cases[] = {
      {"valid", [](guide_header&) {}, {}},
      {"version", [](guide_header& h) { h.version = 0x00030002; }, {"h->version == 0x00030001"}},
      {"struct size", [](guide_header& h) { h.struct_size = 33; }, {"h->struct_size == 32"}},
      {"channel counts differ",
       [](guide_header& h) { h.num_channels_2 = 3; },
       {"h->num_channels_1 == h->num_channels_2"}},
      {"group data offset 40, others following it",
       [](guide_header& h) {
         h.group_data_offset = 40;
         h.channel_offset = 40 + 776;
         h.show_offset = 40 + 776 + 2 * 624;
       },
       {"h->group_data_offset == 32"}},
      {"channel offset",
       [](guide_header& h) { h.channel_offset = 809; },
       {"h->channel_offset == h->group_data_offset + 776"}},
      {"show offset",
       [](guide_header& h) { h.show_offset += 1; },
       {"h->show_offset == h->group_data_offset + 776 + 624 * h->num_channels_1"}},
      {"everything at zero",
       [](guide_header& h) { h = guide_header{0, 0, 2, 9, 0, 0, 0, 0}; },
       {"h->version == 0x00030001", "h->struct_size == 32",
        "h->num_channels_1 == h->num_channels_2", "h->group_data_offset == 32",
        "h->channel_offset == h->group_data_offset + 776",
        "h->show_offset == h->group_data_offset + 776 + 624 * h->num_channels_1"}},
      // 624 * 2^30 is 0 modulo 2^32, so a show offset of 808 agrees.
      {"product wraps in 32 bits",
       [](guide_header& h) {
         h.num_channels_1 = h.num_channels_2 = 0x40000000;
         h.show_offset = 808;
       },
       {}},
      {"sum wraps in 32 bits",
       [](guide_header& h) {
         // The sums start just below 2^32 and wrap: 0xFFFFFFF0 + 776 is 760, and adding 2 * 624
         // gives 2008. The parser has to compute in 32 bits to agree with these values; a wider
         // sum would report both offsets.
         h.group_data_offset = 0xFFFFFFF0;
         h.channel_offset = 0xFFFFFFF0u + 776;
         h.show_offset = 0xFFFFFFF0u + 776 + 2 * 624;
       },
       {"h->group_data_offset == 32"}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    guide_header h = make_header(2);
    t.damage(h);
    std::string expected;
    for (const auto& line : t.lines) expected += guide_line(line);
    EXPECT_EQ(checks_of(bytes_of(h), parse_guide_header), expected);
  }
}

TEST(GuideHeader, VersionCheckNamesModuleGuideAndTheLineOfTheCheck) {
  guide_header h = make_header(0);
  h.version = 0x00030002;
  const std::string err = checks_of(bytes_of(h), parse_guide_header);
  const std::string head = "Unexpected h->version == 0x00030001 guide:";
  ASSERT_EQ(err.rfind(head, 0), 0u) << err;
  ASSERT_EQ(err.back(), '\n');
  // The number after the module is the line of guide.cc that holds the check.
  const int number = std::stoi(err.substr(head.size()));
  // GUIDEDUMP_SOURCE_DIR has to name the directory that holds guide.cc when the test runs. If the
  // file cannot be opened, text stays empty and the expectation at the end fails.
  std::ifstream source(std::string(GUIDEDUMP_SOURCE_DIR) + "/guide.cc");
  std::string text;
  for (int i = 0; i < number && std::getline(source, text); ++i) {
  }
  // The whole statement is compared as text, so the check in guide.cc must stay on one line in
  // exactly this form.
  EXPECT_NE(text.find("SOFT_CHECK(messages, h->version == 0x00030001);"), std::string::npos)
      << "line " << number << ": " << text;
}

TEST(GuideHeader, WholeRecordOrNothing) {
  expect_whole_record_or_nothing<guide_header>(bytes_of(make_header(3)), parse_guide_header);
}

// ---- group data ----

TEST(GroupData, FieldsAtTheirOffsets) {
  using R = group_data;
  // The lambda supplies the table that parse_group_data needs besides cursor, record and messages,
  // and the unary plus turns it into a plain function pointer. Entry i is at 8 + 4 * i in
  // category_index and at 136 + 4 * i in category_name_offset, so the names begin at 264.
  expect_fields_at_offsets<R>(
      bytes_of(make_group_data({{1, "News"}})),
      +[](orvane::be_cursor& c, group_data& gd, message_sink& m) {
        named_value table[k_category_table_rows];
        return parse_group_data(c, gd, table, m);
      },
      {FIELD(R, struct_size, 0, 4), FIELD(R, num_categories, 4, 4),
       FIELD(R, category_index[0], 8, 4), FIELD(R, category_index[1], 12, 4),
       FIELD(R, category_index[31], 132, 4), FIELD(R, category_name_offset[0], 136, 4),
       FIELD(R, category_name_offset[31], 260, 4)});
}

TEST(GroupData, NamesAreCopiedWholeAndEndedInsideTheArray) {
  std::vector<std::uint8_t> bytes = bytes_of(make_group_data({}));
  // 264 + 512 = 776, so the names area is filled to the last byte of the section with no
  // terminator in it.
  for (std::size_t i = 0; i < 512; ++i) bytes[264 + i] = static_cast<std::uint8_t>('a' + i % 26);
  group_data gd;
  // Filling gd with 0xFF first means the zero at category_names[512] can only come from the
  // parser; a zeroed gd would hide a missing terminator. That element lies one past the 512 bytes
  // taken from the file.
  std::memset(static_cast<void*>(&gd), 0xFF, sizeof gd);
  named_value table[k_category_table_rows];
  collected_messages m;
  orvane::be_cursor c = cursor_over(bytes);
  ASSERT_EQ(parse_group_data(c, gd, table, m), 0);
  EXPECT_EQ(std::string(gd.category_names, 512),
            std::string(reinterpret_cast<const char*>(&bytes[264]), 512));
  EXPECT_EQ(gd.category_names[512], '\0');
}

// Holds the name as a std::string, so rows compare by text; the pointer in named_value would
// compare by address.
struct table_row {
  std::uint32_t value;
  std::string name;
  bool operator==(const table_row&) const = default;
};
std::ostream& operator<<(std::ostream& os, const table_row& row) {
  return os << row.value << " " << row.name;
}

// The rows up to and including the end row (whose name is shown as "<end>").
std::vector<table_row> rows_of(const named_value* table) {
  std::vector<table_row> rows;
  for (int i = 0; i < k_category_table_rows; ++i) {
    // A null name marks the end row, whatever its value is. The value is still recorded, so the
    // tests can check that it is 0xFFFFFFFF.
    if (table[i].name == nullptr) {
      rows.push_back({table[i].value, "<end>"});
      return rows;
    }
    rows.push_back({table[i].value, table[i].name});
  }
  // The loop is bounded by the table's size, so a missing end row becomes a test failure instead
  // of a read past the array.
  ADD_FAILURE() << "category table has no end row";
  return rows;
}

// Group data with n categories named C0, C1, ..., category i on bit
// number 31 - i, the names packed from offset 0.
group_data numbered_categories(std::uint32_t n) {
  // n only sets the count: the 32 array slots are filled whatever it is, so a count of 40 still
  // has 32 valid entries behind it. The names take 10 * 3 + 22 * 4 = 118 bytes with their
  // terminators, within the 512 of the area; C1 starts at 3 and C10 at 30.
  group_data g = make_group_data({});
  g.num_categories = n;
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < 32; ++i) {
    const std::string name = "C" + std::to_string(i);
    g.category_index[i] = 31 - i;
    g.category_name_offset[i] = static_cast<std::uint32_t>(at);
    std::memcpy(g.category_names + at, name.c_str(), name.size() + 1);
    at += name.size() + 1;
  }
  return g;
}

// The rows go from C0 with 0x80000000 to C31 with 1. C15 is on bit 16 and so shares 0x00010000
// with Received, and both rows stay. With Received and the end row this makes 34, which the table
// has to hold.
std::vector<table_row> numbered_rows() {
  std::vector<table_row> rows;
  for (std::uint32_t i = 0; i < 32; ++i) rows.push_back({1u << (31 - i), "C" + std::to_string(i)});
  rows.push_back({0x00010000, "Received"});
  rows.push_back({0xFFFFFFFF, "<end>"});
  return rows;
}

TEST(GroupData, CategoryTableRows) {
  // Each category taken becomes one row with the value 1 << (index modulo 32), in the order of the
  // arrays: index 35 gives bit 3 and the value 8. Rows that share a value are all kept. The
  // Received row and the end row follow even when there are no categories, and a count above 32 is
  // reported once and treated as 32.
  const struct {
    const char* name;
    group_data groups;
    std::vector<table_row> rows;
    std::string err;
  } cases[] = {
      {"no categories", make_group_data({}), {{0x00010000, "Received"}, {0xFFFFFFFF, "<end>"}}, ""},
      {"bit 3",
       make_group_data({{3, "News"}}),
       {{8, "News"}, {0x00010000, "Received"}, {0xFFFFFFFF, "<end>"}},
       ""},
      {"bit 35 is bit 3",
       make_group_data({{35, "News"}}),
       {{8, "News"}, {0x00010000, "Received"}, {0xFFFFFFFF, "<end>"}},
       ""},
      {"bit 16 comes before Received",
       make_group_data({{16, "Sports"}}),
       {{0x00010000, "Sports"}, {0x00010000, "Received"}, {0xFFFFFFFF, "<end>"}},
       ""},
      {"two categories on one bit",
       make_group_data({{4, "Movies"}, {4, "Films"}}),
       {{16, "Movies"}, {16, "Films"}, {0x00010000, "Received"}, {0xFFFFFFFF, "<end>"}},
       ""},
      {"32 categories", numbered_categories(32), numbered_rows(), ""},
      {"more than 32 categories take the 32 of the arrays", numbered_categories(40),
       numbered_rows(), guide_line("gd->num_categories <= 32")},
      {"a count far beyond 32", numbered_categories(0xFFFFFFFF), numbered_rows(),
       guide_line("gd->num_categories <= 32")},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    group_data gd{};
    named_value table[k_category_table_rows];
    const std::vector<std::uint8_t> bytes = bytes_of(t.groups);
    orvane::be_cursor c = cursor_over(bytes);
    // The ASSERT returns from the lambda only, not from the test, so the remaining cases still
    // run.
    EXPECT_EQ(
        messages_of([&](message_sink& m) { ASSERT_EQ(parse_group_data(c, gd, table, m), 0); }),
        t.err);
    EXPECT_EQ(rows_of(table), t.rows);
  }
}

TEST(GroupData, NamesComeFromTheirOffsetsAndStayInsideTheArea) {
  group_data g = make_group_data({});
  g.num_categories = 5;
  std::memset(g.category_names, 0, sizeof g.category_names);
  // The 12 bytes are News, its terminator, Sports and the terminator that ends the literal, which
  // puts Sports at offset 5.
  std::memcpy(g.category_names, "News\0Sports", 12);
  std::memset(g.category_names + 500, 'x', 12);  // runs to the end of the area
  // 500 begins a name that runs up to byte 511 and ends only at the terminator after the area,
  // giving 12 letters. 512 is the first offset outside the area and 0xFFFFFFFF the largest
  // possible; both must give an empty name.
  const std::uint32_t offsets[] = {0, 5, 500, 512, 0xFFFFFFFF};
  for (std::uint32_t i = 0; i < 5; ++i) {
    g.category_index[i] = i;
    g.category_name_offset[i] = offsets[i];
  }
  const std::vector<std::uint8_t> bytes = bytes_of(g);
  group_data gd{};
  named_value table[k_category_table_rows];
  collected_messages m;
  orvane::be_cursor c = cursor_over(bytes);
  ASSERT_EQ(parse_group_data(c, gd, table, m), 0);
  const std::string expected[] = {"News", "Sports", std::string(12, 'x'), "", ""};
  for (std::uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(category_name(gd, i)), expected[i]);
    EXPECT_EQ(std::string(table[i].name), expected[i]);
    // The table's names point into the caller's group data.
    EXPECT_TRUE(table[i].name >= gd.category_names && table[i].name <= gd.category_names + 512);
  }
}

TEST(GroupData, OddStructSizeIsReportedAndTheSectionIsStill776Bytes) {
  group_data g = make_group_data({{1, "News"}});
  g.struct_size = 800;
  std::vector<std::uint8_t> bytes = bytes_of(g);
  // 900 bytes leave room for the 800 that struct_size claims, so a parser that went by the field
  // would move to 800 instead of 776 without running short.
  bytes.resize(900, 0x5A);
  group_data gd{};
  named_value table[k_category_table_rows];
  orvane::be_cursor c = cursor_over(bytes);
  EXPECT_EQ(messages_of([&](message_sink& m) { ASSERT_EQ(parse_group_data(c, gd, table, m), 0); }),
            guide_line("gd->struct_size == 776"));
  EXPECT_EQ(c.pos, bytes.data() + 776);
  EXPECT_EQ(gd.struct_size, 800u);
}

TEST(GroupData, WholeRecordOrNothing) {
  const std::vector<std::uint8_t> valid = bytes_of(make_group_data({{1, "News"}}));
  expect_whole_record_or_nothing<group_data>(
      valid, +[](orvane::be_cursor& c, group_data& gd, message_sink& m) {
        named_value table[k_category_table_rows];
        return parse_group_data(c, gd, table, m);
      });
  // A short section leaves the caller's table as it was, too.
  const std::vector<std::uint8_t> short_bytes(valid.begin(), valid.end() - 1);
  group_data gd{};
  named_value table[k_category_table_rows];
  // The marker text shows that a failed parse wrote no names: filling the table before all 776
  // bytes are known to be there would replace it.
  for (auto& row : table) row = {7, "untouched"};
  collected_messages m;
  orvane::be_cursor c = cursor_over(short_bytes);
  EXPECT_EQ(parse_group_data(c, gd, table, m), -1);
  for (const auto& row : table) EXPECT_EQ(std::string(row.name), "untouched");
}

// ---- channel record and headend channel ----

TEST(HeadendChannel, FieldsAtTheirOffsets) {
  using R = headend_channel;
  const std::vector<std::uint8_t> base(56, 0);
  expect_fields_at_offsets<R>(base, parse_headend_channel,
                              {FIELD(R, tmsid, 0, 4), FIELD(R, tuning, 4, 2),
                               FIELD(R, device, 6, 1), FIELD(R, service_tier, 7, 1)});
  expect_text_at_offset<R>(base, parse_headend_channel, 8, &headend_channel::name);
  expect_text_at_offset<R>(base, parse_headend_channel, 24, &headend_channel::description);
  expect_whole_record_or_nothing<R>(base, parse_headend_channel);
}

TEST(ChannelRecord, FieldsAtTheirOffsets) {
  using R = channel_record;
  const std::vector<std::uint8_t> base =
      bytes_of(make_channel_record(5, "KQED", "Public TV", "CA00001"));
  // Members of the embedded headend channel sit at 12 plus their own offset, so tuning is at 12 +
  // 4 = 16. That record ends at 12 + 56 = 68, where headend takes 8 bytes, and guide_index at 76
  // completes 80.
  expect_fields_at_offsets<R>(
      base, parse_channel_record,
      {FIELD(R, struct_size, 0, 4), FIELD(R, unknown1, 4, 4), FIELD(R, isvalid, 8, 4),
       FIELD(R, headend_channel.tmsid, 12, 4), FIELD(R, headend_channel.tuning, 16, 2),
       FIELD(R, headend_channel.device, 18, 1), FIELD(R, headend_channel.service_tier, 19, 1),
       FIELD(R, guide_index, 76, 4)});
  expect_text_at_offset<R>(base, parse_channel_record, 68, &channel_record::headend);
  expect_whole_record_or_nothing<R>(base, parse_channel_record);
}

TEST(ChannelRecord, SoftChecks) {
  // Which checks are made depends on struct_size and isvalid. When both are 0 the record counts as
  // empty and must be zero throughout. When struct_size is 0 but isvalid is not, nothing is
  // checked. Otherwise struct_size must be 80 and unknown1 and isvalid must be 1, each with its
  // own line.
  const struct {
    const char* name;
    std::function<void(channel_record&)> make;
    std::vector<std::string> lines;
  } cases[] = {
      {"all zero", [](channel_record&) {}, {}},
      {"in use",
       [](channel_record& c) { c = make_channel_record(5, "KQED", "Public TV", "CA00001"); },
       {}},
      {"empty with a guide index",
       [](channel_record& c) { c.guide_index = 7; },
       {"memcmp(c, lots_of_zeros, sizeof *c) == 0"}},
      {"empty with a byte in name",
       [](channel_record& c) { c.headend_channel.name[15] = 'x'; },
       {"memcmp(c, lots_of_zeros, sizeof *c) == 0"}},
      {"empty with a byte in description",
       [](channel_record& c) { c.headend_channel.description[31] = 1; },
       {"memcmp(c, lots_of_zeros, sizeof *c) == 0"}},
      {"empty with a byte in headend",
       [](channel_record& c) { c.headend[7] = 1; },
       {"memcmp(c, lots_of_zeros, sizeof *c) == 0"}},
      {"empty with unknown1",
       [](channel_record& c) { c.unknown1 = 1; },
       {"memcmp(c, lots_of_zeros, sizeof *c) == 0"}},
      {"struct size 0 but valid: no check",
       [](channel_record& c) {
         c.isvalid = 1;
         c.guide_index = 7;
         c.unknown1 = 9;
       },
       {}},
      {"struct size 81",
       [](channel_record& c) {
         c = make_channel_record(5, "KQED", "", "");
         c.struct_size = 81;
       },
       {"c->struct_size == 80"}},
      {"unknown1 and isvalid 0",
       [](channel_record& c) {
         // The nonzero size is needed: with 0 there, these values would describe an empty record
         // and print nothing.
         c.struct_size = 80;
         c.unknown1 = 0;
         c.isvalid = 0;
       },
       {"c->unknown1 == 1", "c->isvalid == 1"}},
      {"isvalid 2",
       [](channel_record& c) {
         c = make_channel_record(5, "KQED", "", "");
         c.isvalid = 2;
       },
       {"c->isvalid == 1"}},
      {"all three",
       [](channel_record& c) { c.struct_size = 1; },
       {"c->struct_size == 80", "c->unknown1 == 1", "c->isvalid == 1"}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    channel_record c{};
    t.make(c);
    std::string expected;
    for (const auto& line : t.lines) expected += guide_line(line);
    EXPECT_EQ(checks_of(bytes_of(c), parse_channel_record), expected);
  }
}

// ---- show record ----

show_record sample_show() {
  // Channel and program carry the same tmsid, so this record parses without a message; tests that
  // want one damage a copy.
  program_texts texts;
  texts.title = "News at Six";
  return make_show_record(make_channel_record(5, "KQED", "Public TV", "CA00001"),
                          make_program_record(0x3, 1000000000, 5, 30, texts));
}

TEST(ShowRecord, FieldsAtTheirOffsets) {
  using R = show_record;
  // The channel record starts at 24 and its 80 bytes lead to the program at 104; the program's 272
  // bytes lead to ivs_status at 376. Nested offsets add up the same way: the channel's tmsid is at
  // 24 + 12 = 36. mpeg_size, 8 bytes at 436, ends the record at 444, the step between shows in a
  // snapshot.
  expect_fields_at_offsets<R>(bytes_of(sample_show()), parse_show_record,
                              {FIELD(R, channel_id, 0, 4),
                               FIELD(R, show_id, 4, 4),
                               FIELD(R, input_source, 8, 4),
                               FIELD(R, quality, 12, 4),
                               FIELD(R, guaranteed, 16, 4),
                               FIELD(R, flags, 20, 4),
                               FIELD(R, channel.struct_size, 24, 4),
                               FIELD(R, channel.headend_channel.tmsid, 36, 4),
                               FIELD(R, channel.guide_index, 100, 4),
                               FIELD(R, program.struct_size, 104, 4),
                               FIELD(R, program.tuning, 116, 4),
                               FIELD(R, program.fixed_program_record.flags, 120, 4),
                               FIELD(R, program.fixed_program_record.tmsid, 128, 4),
                               FIELD(R, ivs_status, 376, 4),
                               FIELD(R, remote_guide_id, 380, 4),
                               FIELD(R, download_id, 384, 4),
                               FIELD(R, times_sent, 388, 4),
                               FIELD(R, seconds, 392, 4),
                               FIELD(R, gop_count, 396, 4),
                               FIELD(R, gop_highest_seen, 400, 4),
                               FIELD(R, gop_last_seen, 404, 4),
                               FIELD(R, checkpointed, 408, 4),
                               FIELD(R, intact, 412, 4),
                               FIELD(R, upgrade_flag, 416, 4),
                               FIELD(R, instance, 420, 4),
                               FIELD(R, unused1, 424, 2),
                               FIELD(R, padding_before, 426, 1),
                               FIELD(R, padding_after, 427, 1),
                               FIELD(R, index_size, 428, 8),
                               FIELD(R, mpeg_size, 436, 8)});
  expect_whole_record_or_nothing<R>(bytes_of(sample_show()), parse_show_record);
}

TEST(ShowRecord, TmsidCheck) {
  const std::string tmsid =
      "rs->program.fixed_program_record.tmsid == rs->channel.headend_channel.tmsid";
  // The comparison is unconditional: two empty records pass because 0 equals 0, while a filled
  // channel beside an empty program does not.
  const struct {
    const char* name;
    std::function<void(show_record&)> make;
    std::string err;
  } cases[] = {
      {"both records empty", [](show_record&) {}, ""},
      {"channel and program agree", [](show_record& rs) { rs = sample_show(); }, ""},
      {"valid channel, empty program",
       [](show_record& rs) { rs.channel = make_channel_record(5, "KQED", "", ""); },
       guide_line(tmsid)},
      {"made whatever isvalid holds",
       [](show_record& rs) {
         // Clearing both isvalid fields draws the messages of the channel and program parsers but
         // does not silence the tmsid comparison, which comes last.
         rs = sample_show();
         rs.channel.isvalid = 0;
         rs.program.isvalid = 0;
         rs.program.fixed_program_record.tmsid = 6;
       },
       unexpected_line("guide", "c->isvalid == 1") +
           unexpected_line("program", "prog->isvalid == 1") + guide_line(tmsid)},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    show_record rs{};
    t.make(rs);
    EXPECT_EQ(checks_of(bytes_of(rs), parse_show_record), t.err);
  }
}

TEST(ShowRecord, ChecksComeInReadingOrderChannelPackedDataProgramTmsid) {
  show_record rs = sample_show();
  rs.channel.struct_size = 81;
  // A nonzero record_len is compared with (offset + 31) & 0xfffc, which is already 28 at offset 0,
  // so 4 does not match. Its line comes before the one about the program's size, although both
  // fields belong to the program record.
  rs.program.fixed_program_record.record_len = 4;
  rs.program.struct_size = 300;
  rs.program.fixed_program_record.tmsid = 99;
  EXPECT_EQ(
      checks_of(bytes_of(rs), parse_show_record),
      guide_line("c->struct_size == 80") +
          unexpected_line(
              "cg", "prog->record_len == 0 || ((offset + 28 + 3) & 0xfffc) == prog->record_len") +
          unexpected_line("program", "prog->struct_size == 272") +
          guide_line(
              "rs->program.fixed_program_record.tmsid == rs->channel.headend_channel.tmsid"));
}

TEST(ShowRecord, RecordsFollowEachOtherWithNoGap) {
  show_record first = sample_show();
  show_record second = sample_show();
  first.show_id = 111;
  second.show_id = 222;
  std::vector<std::uint8_t> bytes = bytes_of(first);
  const std::vector<std::uint8_t> more = bytes_of(second);
  bytes.insert(bytes.end(), more.begin(), more.end());
  orvane::be_cursor c = cursor_over(bytes);
  collected_messages m;
  show_record a{}, b{};
  // Both calls share one cursor, and the second starts where the first stopped, at byte 444.
  // Ending exactly at c.end shows that the two records used all 888 bytes.
  ASSERT_EQ(parse_show_record(c, a, m), 0);
  ASSERT_EQ(parse_show_record(c, b, m), 0);
  EXPECT_EQ(a.show_id, 111u);
  EXPECT_EQ(b.show_id, 222u);
  EXPECT_EQ(c.pos, c.end);
}

// ---- guide channel and theme ----

TEST(GuideChannel, FieldsAtTheirOffsets) {
  using R = guide_channel;
  guide_channel gc{};
  gc.show = sample_show();
  const std::vector<std::uint8_t> base = bytes_of(gc);
  // 624 is also the step between channels in a snapshot. The show starts at 116 and its 444 bytes
  // lead to the theme at 560, whose 64 bytes complete the record. Show offsets are shifted by 116,
  // so mpeg_size is at 116 + 436 = 552.
  ASSERT_EQ(base.size(), 624u);
  expect_fields_at_offsets<R>(base, parse_guide_channel,
                              {FIELD(R, channel_type, 0, 4),
                               FIELD(R, quality, 4, 4),
                               FIELD(R, space_allocated, 8, 8),
                               FIELD(R, keep, 16, 4),
                               FIELD(R, stored, 20, 4),
                               FIELD(R, days_of_week, 24, 1),
                               FIELD(R, after_padding, 25, 1),
                               FIELD(R, before_padding, 26, 1),
                               FIELD(R, flags, 27, 1),
                               FIELD(R, category, 28, 4),
                               FIELD(R, channel_id, 32, 4),
                               FIELD(R, unknown1, 36, 4),
                               FIELD(R, unknown2, 40, 4),
                               FIELD(R, unknown3, 44, 4),
                               FIELD(R, unknown4, 48, 4),
                               FIELD(R, unknown5, 52, 4),
                               FIELD(R, unknown6, 56, 4),
                               FIELD(R, unknown7, 60, 4),
                               FIELD(R, seconds_reserved, 64, 4),
                               FIELD(R, show.channel_id, 116, 4),
                               FIELD(R, show.mpeg_size, 552, 8),
                               FIELD(R, theme.flags, 560, 4),
                               FIELD(R, theme.kelmot_id, 564, 4),
                               FIELD(R, theme.minutes, 568, 4)});
  expect_text_at_offset<R>(base, parse_guide_channel, 68, &guide_channel::label);
  expect_whole_record_or_nothing<R>(base, parse_guide_channel);
}

TEST(GuideChannel, PaddingIsAfterThenBeforeAndSpaceIsHighHalfFirst) {
  std::vector<std::uint8_t> bytes = bytes_of(guide_channel{});
  // A guide channel stores the after padding first, the reverse of show_record, where
  // padding_before is at 426 and padding_after at 427. Different values in the two bytes reveal a
  // swap.
  bytes[25] = 0x05;
  bytes[26] = 0x0A;
  // Only the high half is nonzero; reading the halves in the wrong order would give 1 instead of
  // 4294967296.
  put_at(bytes, 8, 8, 0x0000000100000000u);
  guide_channel gc{};
  collected_messages m;
  orvane::be_cursor c = cursor_over(bytes);
  ASSERT_EQ(parse_guide_channel(c, gc, m), 0);
  EXPECT_EQ(gc.after_padding, 0x05);
  EXPECT_EQ(gc.before_padding, 0x0A);
  EXPECT_EQ(gc.space_allocated, 4294967296u);
}

TEST(GuideChannel, EmbeddedShowMakesItsChecks) {
  guide_channel gc{};
  // Everything else is zero, so the embedded channel record is treated as empty and its one
  // nonzero field is reported. The message has to come up through the show parser to the sink
  // given to parse_guide_channel.
  gc.show.channel.guide_index = 3;
  EXPECT_EQ(checks_of(bytes_of(gc), parse_guide_channel),
            guide_line("memcmp(c, lots_of_zeros, sizeof *c) == 0"));
}

TEST(ThemeRecord, FieldsAtTheirOffsets) {
  using R = theme_record;
  // Three 4-byte numbers put keywords at 12, and the 64 bytes in all are what carry a guide
  // channel from 560 to 624.
  const std::vector<std::uint8_t> base(64, 0);
  expect_fields_at_offsets<R>(
      base, parse_theme_record,
      {FIELD(R, flags, 0, 4), FIELD(R, kelmot_id, 4, 4), FIELD(R, minutes, 8, 4)});
  expect_text_at_offset<R>(base, parse_theme_record, 12, &theme_record::keywords);
  expect_whole_record_or_nothing<R>(base, parse_theme_record);
}

}  // namespace

}  // namespace guidedump
