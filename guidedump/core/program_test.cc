// The program record of module "program".
#include "guidedump/core/program.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "guidedump/testing/parser_testing.h"
#include "guidedump/testing/snapshot_builder.h"

namespace guidedump {

namespace {

// A record that passes every soft check, as the "in use" case below confirms. The tests start from
// it and spoil single fields, so each message can be traced to one change.
program_record sample_program() {
  program_texts texts;
  texts.title = "News at Six";
  texts.episode = "Tuesday";
  return make_program_record(0x3, 1000000000, 5, 30, texts);
}

TEST(ProgramRecord, FieldsAtTheirOffsets) {
  using R = program_record;
  // The packed data begins at byte 16, so its own offsets are shifted by that much: tmsid is at 16
  // + 8 = 24, record_len at 16 + 18 = 34.
  const std::vector<std::uint8_t> base = bytes_of(sample_program());
  // 16 bytes of leading fields and 256 of packed data. The members computed while parsing are not
  // in the file.
  ASSERT_EQ(base.size(), 272u);
  expect_fields_at_offsets<R>(
      base, parse_program_record,
      {FIELD(R, struct_size, 0, 4), FIELD(R, unknown1, 4, 4), FIELD(R, isvalid, 8, 4),
       FIELD(R, tuning, 12, 4), FIELD(R, fixed_program_record.flags, 16, 4),
       FIELD(R, fixed_program_record.tmsid, 24, 4),
       FIELD(R, fixed_program_record.record_len, 34, 2),
       FIELD(R, fixed_program_record.text_len[0], 36, 1)});
  expect_whole_record_or_nothing<R>(base, parse_program_record);
}

TEST(ProgramRecord, SoftChecksOnlyForARecordInUse) {
  const struct {
    const char* name;
    std::function<void(program_record&)> damage;
    std::vector<std::string> lines;
  } cases[] = {
      {"in use", [](program_record&) {}, {}},
      {"empty", [](program_record& p) { p = program_record{}; }, {}},
      {"struct size 0 exempts the record",
       [](program_record& p) {
         // A struct size of 0 silences the other two checks as well, though both values are wrong
         // here.
         p.struct_size = 0;
         p.unknown1 = 5;
         p.isvalid = 7;
       },
       {}},
      {"struct size 300",
       [](program_record& p) { p.struct_size = 300; },
       {"prog->struct_size == 272"}},
      {"unknown1 and isvalid 0",
       [](program_record& p) {
         // One failed check does not stop the next, and the messages come in the order of the
         // checks.
         p.unknown1 = 0;
         p.isvalid = 0;
       },
       {"prog->unknown1 == 1", "prog->isvalid == 1"}},
      {"isvalid 2", [](program_record& p) { p.isvalid = 2; }, {"prog->isvalid == 1"}},
      {"all three",
       [](program_record& p) {
         p.struct_size = 1;
         p.unknown1 = 2;
         p.isvalid = 3;
       },
       {"prog->struct_size == 272", "prog->unknown1 == 1", "prog->isvalid == 1"}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    // A fresh copy for each case, so that no damage carries over.
    program_record prog = sample_program();
    t.damage(prog);
    std::string expected;
    for (const auto& line : t.lines) expected += unexpected_line("program", line);
    const std::vector<std::uint8_t> bytes = bytes_of(prog);
    program_record parsed{};
    orvane::be_cursor c = cursor_over(bytes);
    // Failed checks are only reported: the parser must still return 0.
    EXPECT_EQ(
        messages_of([&](message_sink& m) { ASSERT_EQ(parse_program_record(c, parsed, m), 0); }),
        expected);
    // The cursor must stand right behind the record even after failed checks, or whatever follows
    // would be read from the wrong place.
    EXPECT_EQ(c.pos, bytes.data() + 272);
    // A failed check changes nothing that was read.
    EXPECT_EQ(parsed.struct_size, prog.struct_size);
    EXPECT_EQ(parsed.isvalid, prog.isvalid);
  }
}

TEST(ProgramRecord, PackedDataCheckComesFirst) {
  program_record prog = sample_program();
  prog.struct_size = 300;
  // A length of 4 fails the check whatever the offset: even offset 0 gives (0 + 28 + 3) & 0xfffc =
  // 28.
  prog.fixed_program_record.record_len = 4;
  const std::vector<std::uint8_t> bytes = bytes_of(prog);
  program_record parsed{};
  orvane::be_cursor c = cursor_over(bytes);
  // The expected text is one string, so the order counts: the message about the packed data
  // precedes the one about the record around it.
  EXPECT_EQ(messages_of([&](message_sink& m) { ASSERT_EQ(parse_program_record(c, parsed, m), 0); }),
            unexpected_line(
                "cg", "prog->record_len == 0 || ((offset + 28 + 3) & 0xfffc) == prog->record_len") +
                unexpected_line("program", "prog->struct_size == 272"));
}

}  // namespace

}  // namespace guidedump
