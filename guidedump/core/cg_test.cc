// The packed program data of module "cg".
#include "guidedump/core/cg.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "guidedump/testing/parser_testing.h"
#include "guidedump/testing/snapshot_builder.h"

namespace guidedump {

namespace {

// The condition as SOFT_CHECK in cg.cc spells it. The expected message contains this text, so a
// change to the expression there, even of its spacing, has to be made here too.
const std::string k_record_len_check =
    "prog->record_len == 0 || ((offset + 28 + 3) & 0xfffc) == prog->record_len";

// Parses one record that must succeed and must move the cursor by exactly 256 bytes. The result
// starts at -1 so that a parse that never ran cannot pass. Messages go to err when it is given and
// are dropped otherwise.
fixed_program_record parsed(const std::vector<std::uint8_t>& bytes, std::string* err = nullptr) {
  fixed_program_record prog{};
  orvane::be_cursor c = cursor_over(bytes);
  int result = -1;
  const std::string printed =
      messages_of([&](message_sink& m) { result = parse_fixed_program_record(c, prog, m); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(c.pos, bytes.data() + 256);
  if (err != nullptr) *err = printed;
  return prog;
}

// Packed data with the given flags, text lengths and record_len, and the
// text area as given (the rest zero).
std::vector<std::uint8_t> packed(std::uint32_t flags, std::array<std::uint8_t, 8> lengths,
                                 std::uint16_t record_len,
                                 const std::vector<std::uint8_t>& text = {}) {
  fixed_program_record prog{};
  prog.flags = flags;
  prog.record_len = record_len;
  for (std::size_t i = 0; i < 8; ++i) prog.text_len[i] = lengths[i];
  // The text is laid over the finished bytes from offset 28, where the text area starts, so tests
  // can place raw parts and movie data there. at() throws if the text runs past the record's end.
  // The lengths and record_len are stored as given, even when they don't agree.
  std::vector<std::uint8_t> bytes = bytes_of(prog);
  for (std::size_t i = 0; i < text.size(); ++i) bytes.at(28 + i) = text[i];
  return bytes;
}

// Checks the layout field by field on a zero record, then that a record is parsed whole or not at
// all. A changed record_len no longer fits the empty texts, but that only gives a message and does
// not fail the parse.
TEST(FixedProgramRecord, FieldsAtTheirOffsets) {
  using R = fixed_program_record;
  const std::vector<std::uint8_t> base = bytes_of(fixed_program_record{});
  ASSERT_EQ(base.size(), 256u);
  expect_fields_at_offsets<R>(
      base, parse_fixed_program_record,
      {FIELD(R, flags, 0, 4), FIELD(R, event_time, 4, 4), FIELD(R, tmsid, 8, 4),
       FIELD(R, minutes, 12, 2), FIELD(R, genre[0], 14, 1), FIELD(R, genre[1], 15, 1),
       FIELD(R, genre[2], 16, 1), FIELD(R, genre[3], 17, 1), FIELD(R, record_len, 18, 2),
       FIELD(R, text_len[0], 20, 1), FIELD(R, text_len[1], 21, 1), FIELD(R, text_len[6], 26, 1),
       FIELD(R, text_len[7], 27, 1)});
  expect_text_at_offset<R>(base, parse_fixed_program_record, 28, &fixed_program_record::text);
  expect_whole_record_or_nothing<R>(base, parse_fixed_program_record);
}

TEST(FixedProgramRecord, PartsAndMovieComeFirstInTheTextArea) {
  // As big-endian 16-bit values these are 1, 2, 0x10, 0x23, 0x7cf, 0x5a, 0x30 and 0x41. The flags
  // decide which of them are read as parts and which as movie data: with 0x20 alone the movie data
  // starts at the 1, with 0x60 it starts four bytes later at 0x10.
  const std::vector<std::uint8_t> text = {0x00, 0x01, 0x00, 0x02, 0x00, 0x10, 0x00, 0x23,
                                          0x07, 0xcf, 0x00, 0x5a, 0x00, 0x30, 0x00, 0x41};
  const struct {
    const char* name;
    std::uint32_t flags;
    parts_info parts;
    movie_info movie;
    // Where the first text starts: 4 bytes for the parts data plus 8 for the movie data, each only
    // if its flag is set. 0xFFFFFF9F sets every flag but these two and so gives 0.
    std::uint8_t first_text;
  } cases[] = {
      {"neither", 0x00, {}, {}, 0},
      {"movie alone, from offset 0", 0x20, {}, {0x0001, 0x0002, 0x0010, 0x0023}, 8},
      {"parts alone, from offset 0", 0x40, {1, 2}, {}, 4},
      {"parts at 0, movie at 4", 0x60, {1, 2}, {0x0010, 0x0023, 0x07cf, 0x005a}, 12},
      {"other flags change nothing", 0xFFFFFF9F, {}, {}, 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    // The lengths 3 and 4 put the second and third text 3 and 7 bytes after the first. A
    // record_len of 0 turns the length check off.
    const fixed_program_record prog = parsed(packed(t.flags, {3, 4, 0, 0, 0, 0, 0, 0}, 0, text));
    EXPECT_EQ(prog.parts.part_number, t.parts.part_number);
    EXPECT_EQ(prog.parts.total_parts, t.parts.total_parts);
    EXPECT_EQ(prog.movie.mpaa_rating, t.movie.mpaa_rating);
    EXPECT_EQ(prog.movie.stars_times_ten, t.movie.stars_times_ten);
    EXPECT_EQ(prog.movie.year, t.movie.year);
    EXPECT_EQ(prog.movie.runtime, t.movie.runtime);
    EXPECT_EQ(prog.text_offset[0], t.first_text);
    EXPECT_EQ(prog.text_offset[1], t.first_text + 3);
    EXPECT_EQ(prog.text_offset[2], t.first_text + 7);
    // The raw area keeps the parts and movie bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(prog.text, prog.text + text.size()), text);
  }
}

// The check takes the end of the last text, adds 28 for the head and rounds up to a multiple of 4.
// Lengths 6 and 61 end at 67, and 67 + 28 = 95 rounds up to 96, so 95 and 98 are both reported.
// Lengths 200 and 100 end at 300, which wraps to 44, and 44 + 28 = 72 passes; 328, which the
// unwrapped 300 would give, is reported. After 12 bytes of parts and movie data a length of 250
// ends at 262, which wraps to 6 and needs 36.
TEST(FixedProgramRecord, TextOffsetsAndRecordLength) {
  const struct {
    const char* name;
    std::uint32_t flags;
    std::array<std::uint8_t, 8> lengths;
    std::uint16_t record_len;
    std::array<std::uint8_t, 8> offsets;
    // Whether the record_len message is expected; the parse succeeds either way.
    bool reported;
  } cases[] = {
      {"example, 96 passes",
       0,
       {6, 0, 61, 0, 0, 0, 0, 0},
       96,
       {0, 6, 6, 67, 67, 67, 67, 67},
       false},
      {"example, 95 is reported",
       0,
       {6, 0, 61, 0, 0, 0, 0, 0},
       95,
       {0, 6, 6, 67, 67, 67, 67, 67},
       true},
      {"example, 98 is reported",
       0,
       {6, 0, 61, 0, 0, 0, 0, 0},
       98,
       {0, 6, 6, 67, 67, 67, 67, 67},
       true},
      {"record_len 0 is never checked",
       0,
       {6, 0, 61, 0, 0, 0, 0, 0},
       0,
       {0, 6, 6, 67, 67, 67, 67, 67},
       false},
      {"nothing used", 0, {0, 0, 0, 0, 0, 0, 0, 0}, 28, {0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"movie: texts from 8",
       0x20,
       {6, 0, 0, 0, 0, 0, 0, 0},
       44,
       {8, 14, 14, 14, 14, 14, 14, 14},
       false},
      {"parts and movie: texts from 12",
       0x60,
       {2, 2, 0, 0, 0, 0, 0, 3},
       48,
       {12, 14, 16, 16, 16, 16, 16, 16},
       false},
      {"last length counts", 0, {0, 0, 0, 0, 0, 0, 0, 9}, 40, {0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"offsets wrap at 256",
       0,
       {200, 100, 0, 0, 0, 0, 0, 0},
       72,
       {0, 200, 44, 44, 44, 44, 44, 44},
       false},
      {"the check uses the wrapped end",
       0,
       {200, 100, 0, 0, 0, 0, 0, 0},
       328,
       {0, 200, 44, 44, 44, 44, 44, 44},
       true},
      {"wrap after the movie data",
       0x60,
       {250, 0, 0, 0, 0, 0, 0, 0},
       36,
       {12, 6, 6, 6, 6, 6, 6, 6},
       false},
      {"every length 255",
       0,
       {255, 255, 255, 255, 255, 255, 255, 255},
       0,
       {0, 255, 254, 253, 252, 251, 250, 249},
       false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    std::string err;
    const fixed_program_record prog = parsed(packed(t.flags, t.lengths, t.record_len), &err);
    EXPECT_EQ(std::vector<std::uint8_t>(prog.text_offset, prog.text_offset + 8),
              std::vector<std::uint8_t>(t.offsets.begin(), t.offsets.end()));
    EXPECT_EQ(err, t.reported ? unexpected_line("cg", k_record_len_check) : "");
  }
}

// Ties the snapshot builder to the parser: the record_len and offsets it writes must satisfy the
// check. With flags 0x60 the title starts at offset 12, behind the parts and movie data.
TEST(FixedProgramRecord, BuilderRecordPassesItsCheck) {
  program_texts texts;
  texts.title = "Movie Night";
  texts.description = "A film.";
  texts.director = "Someone";
  const program_record prog =
      make_program_record(0x60, 1000000000, 77, 120, texts, {1, 2}, {0x10, 35, 1999, 118});
  std::string err;
  const fixed_program_record fixed = parsed(bytes_of(prog.fixed_program_record), &err);
  EXPECT_EQ(err, "");
  // Each text is stored with its NUL, so a plain C string read from its offset stops where the
  // next text begins. Title, description and director are texts 0, 2 and 7.
  EXPECT_EQ(std::string(fixed.text + fixed.text_offset[0]), "Movie Night");
  EXPECT_EQ(std::string(fixed.text + fixed.text_offset[2]), "A film.");
  EXPECT_EQ(std::string(fixed.text + fixed.text_offset[7]), "Someone");
  EXPECT_EQ(fixed.movie.year, 1999);
  EXPECT_EQ(fixed.parts.total_parts, 2);
}

TEST(PartsAndMovieInfo, ReadBigEndianAndAdvance) {
  // All eight bytes differ, so a swapped byte order or a swapped pair of fields shows in the
  // values.
  const std::vector<std::uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  orvane::be_cursor c = cursor_over(bytes);
  parts_info parts{};
  ASSERT_EQ(parse_parts_info(c, parts), 0);
  EXPECT_EQ(parts.part_number, 0x0102);
  EXPECT_EQ(parts.total_parts, 0x0304);
  EXPECT_EQ(c.pos, bytes.data() + 4);

  // The parts data moved the cursor by 4, so it is set back to the start; the movie data then uses
  // up all 8 bytes.
  c = cursor_over(bytes);
  movie_info movie{};
  ASSERT_EQ(parse_movie_info(c, movie), 0);
  EXPECT_EQ(movie.mpaa_rating, 0x0102);
  EXPECT_EQ(movie.stars_times_ten, 0x0304);
  EXPECT_EQ(movie.year, 0x0506);
  EXPECT_EQ(movie.runtime, 0x0708);
  EXPECT_EQ(c.pos, c.end);
}

}  // namespace

}  // namespace guidedump
