// The builder must write every record exactly as the recorder lays it out:
// the parser tests trust it, so these tests read the bytes back by offset,
// with their own big-endian decoding, and never through the parsers.

#include "guidedump/testing/snapshot_builder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "guidedump/core/records.h"

namespace guidedump {

namespace {

using bytes = std::vector<std::uint8_t>;

// at() throws on an offset past the end, so a record that is too short fails the test instead of
// reading stray memory. The value is widened so that a mismatch prints as a number, not as a
// character.
std::uint32_t u8_at(const bytes& b, std::size_t at) { return b.at(at); }
// The high byte comes first: bytes 01 07 give 0x0107. The shift binds tighter than the bitwise or,
// so no further parentheses are needed.
std::uint32_t u16_at(const bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.at(at)) << 8 | b.at(at + 1);
}
std::uint32_t u32_at(const bytes& b, std::size_t at) {
  return u16_at(b, at) << 16 | u16_at(b, at + 2);
}
// The cast has to come before the shift, since shifting a 32-bit value by 32 is undefined.
std::uint64_t u64_at(const bytes& b, std::size_t at) {
  return static_cast<std::uint64_t>(u32_at(b, at)) << 32 | u32_at(b, at + 4);
}
// The raw bytes of a field, NULs included.
std::string raw_at(const bytes& b, std::size_t at, std::size_t size) {
  // Unlike the readers above, this uses iterators, which are not range-checked: at + size must not
  // exceed b.size().
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                     b.begin() + static_cast<std::ptrdiff_t>(at + size));
}
// Checks the half-open range from..to, so an empty range passes and to may equal b.size().
bool all_zero(const bytes& b, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i)
    if (b.at(i) != 0) return false;
  return true;
}

// Every field of a show record set to a value of its own, so a field written
// at the wrong place or width shows up.
show_record distinct_show() {
  // The channel and the program get the same tmsid, and the flags of 0 leave the text area to the
  // title alone, so \"T\" stands at its very start.
  show_record rs =
      make_show_record(make_channel_record(0x0A0B0C0D, "KSTV", "Kestrel Seven", "CA21540"),
                       make_program_record(0, 0x40000000, 0x0A0B0C0D, 30, {.title = "T"}));
  rs.channel_id = 0x11111111;
  rs.show_id = 0x22222222;
  rs.input_source = 3;
  rs.quality = 2;
  rs.guaranteed = 0x33333333;
  rs.flags = 0x17;
  // The twelve words count upwards byte by byte from 01 to 30 hexadecimal, so a swapped pair of
  // words or a reversed byte order changes the result.
  rs.ivs_status = 0x01020304;
  rs.remote_guide_id = 0x05060708;
  rs.download_id = 0x090A0B0C;
  rs.times_sent = 0x0D0E0F10;
  rs.seconds = 0x11121314;
  rs.gop_count = 0x15161718;
  rs.gop_highest_seen = 0x191A1B1C;
  rs.gop_last_seen = 0x1D1E1F20;
  rs.checkpointed = 0x21222324;
  rs.intact = 0x25262728;
  rs.upgrade_flag = 0x292A2B2C;
  rs.instance = 0x2D2E2F30;
  rs.unused1 = 0xBEEF;
  // The neighbouring one-byte fields differ, so writing them in the wrong order is caught although
  // the size would be unchanged.
  rs.padding_before = 0xB1;
  rs.padding_after = 0xA1;
  rs.index_size = 0x0102030405060708ull;
  rs.mpeg_size = 0x1112131415161718ull;
  return rs;
}

TEST(SnapshotBuilder, HeaderIsEightBigEndianWordsThatPassEveryCheck) {
  // A channel count other than 0 makes show_offset differ from channel_offset, so both formulas in
  // make_header are tested.
  const bytes b = bytes_of(make_header(3, 1));
  const bytes expected = {
      0x00, 0x03, 0x00, 0x01,  // version
      0x00, 0x00, 0x00, 0x20,  // struct_size 32
      0x00, 0x00, 0x00, 0x03,  // num_channels_1
      0x00, 0x00, 0x00, 0x03,  // num_channels_2
      0x00, 0x00, 0x00, 0x20,  // group_data_offset 32
      0x00, 0x00, 0x03, 0x28,  // channel_offset 808
      0x00, 0x00, 0x0A, 0x78,  // show_offset 808 + 3 * 624 = 2680
      0x00, 0x00, 0x00, 0x01,  // flags
  };
  EXPECT_EQ(b, expected);
}

TEST(SnapshotBuilder, GroupDataPacksNamesAfterTheTwoArrays) {
  // The bit numbers are neither sorted nor contiguous, which shows that pairs keep the order given
  // and that a number above 31 is stored like the others.
  const bytes b = bytes_of(make_group_data({{3, "News"}, {35, "Sports"}, {16, "Kids"}}));
  ASSERT_EQ(b.size(), 776u);
  EXPECT_EQ(u32_at(b, 0), 776u);
  EXPECT_EQ(u32_at(b, 4), 3u);
  EXPECT_EQ(u32_at(b, 8), 3u);
  EXPECT_EQ(u32_at(b, 12), 35u);
  EXPECT_EQ(u32_at(b, 16), 16u);
  // Three used slots end at 8 + 3 * 4 = 20; the remaining 29 must be written as zeros up to the
  // offset array at 136.
  EXPECT_TRUE(all_zero(b, 20, 136));
  EXPECT_EQ(u32_at(b, 136), 0u);
  // Offsets count the NULs: \"News\" takes 5 bytes, so \"Sports\" starts at 5, and its 7 bytes put
  // \"Kids\" at 12.
  EXPECT_EQ(u32_at(b, 140), 5u);
  EXPECT_EQ(u32_at(b, 144), 12u);
  EXPECT_TRUE(all_zero(b, 148, 264));
  // The explicit length is needed because a string made from the bare literal would stop at the
  // first NUL. The names take 5 + 7 + 5 = 17 bytes, and the 18th shows that nothing follows them.
  EXPECT_EQ(raw_at(b, 264, 18), std::string("News\0Sports\0Kids\0\0", 18));
  EXPECT_TRUE(all_zero(b, 264 + 17, 776));
}

TEST(SnapshotBuilder, GroupDataKeepsThirtyTwoCategoriesAndCutsNamesAtTheAreaEnd) {
  const std::string long_name(300, 'x');
  // There are 33 pairs, one more than fits, and the two long names use up the 512 bytes, so both
  // limits are met in one call.
  std::initializer_list<std::pair<std::uint32_t, std::string>> many = {
      {0, long_name}, {1, long_name}, {2, "a"},  {3, "b"},  {4, "c"},  {5, "d"},  {6, "e"},
      {7, "f"},       {8, "g"},       {9, "h"},  {10, "i"}, {11, "j"}, {12, "k"}, {13, "l"},
      {14, "m"},      {15, "n"},      {16, "o"}, {17, "p"}, {18, "q"}, {19, "r"}, {20, "s"},
      {21, "t"},      {22, "u"},      {23, "v"}, {24, "w"}, {25, "y"}, {26, "z"}, {27, "A"},
      {28, "B"},      {29, "C"},      {30, "D"}, {31, "E"}, {32, "F"}};
  const group_data gd = make_group_data(many);
  EXPECT_EQ(gd.num_categories, 32u);
  EXPECT_EQ(gd.category_name_offset[1], 301u);
  // The second name is cut to the 210 bytes left before the last NUL.
  EXPECT_EQ(std::string(category_name(gd, 1)), std::string(210, 'x'));
  // The first name ends at 300 and the second runs from 301 to 510, so the last byte of the area
  // is still a NUL.
  EXPECT_EQ(gd.category_names[511], '\0');
  const bytes b = bytes_of(gd);
  ASSERT_EQ(b.size(), 776u);
  EXPECT_EQ(u32_at(b, 4), 32u);
  // Slot 31 holds bit 31, so the pairs kept are the first 32 and the one dropped is the last.
  EXPECT_EQ(u32_at(b, 8 + 4 * 31), 31u);
}

TEST(SnapshotBuilder, ChannelRecordAndItsHeadendChannelByOffset) {
  channel_record cr =
      make_channel_record(0x00012345, "KSTV", "Kestrel Seven Television", "CA21540");
  // make_channel_record leaves these fields at zero, where a misplaced write would go unnoticed,
  // so they get values of their own.
  cr.headend_channel.tuning = 0x0107;
  cr.headend_channel.device = 0x44;
  cr.headend_channel.service_tier = 3;
  cr.guide_index = 0xCAFEF00D;
  const bytes b = bytes_of(cr);
  ASSERT_EQ(b.size(), 80u);
  EXPECT_EQ(u32_at(b, 0), 80u);
  EXPECT_EQ(u32_at(b, 4), 1u);
  EXPECT_EQ(u32_at(b, 8), 1u);
  // The headend channel starts at 12, so its fields are found at 12 plus their own offset: tuning
  // at 12 + 4, name at 12 + 8, description at 12 + 24.
  EXPECT_EQ(u32_at(b, 12), 0x00012345u);
  EXPECT_EQ(u16_at(b, 16), 0x0107u);
  EXPECT_EQ(u8_at(b, 18), 0x44u);
  EXPECT_EQ(u8_at(b, 19), 3u);
  EXPECT_EQ(raw_at(b, 20, 16), std::string("KSTV\0\0\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(raw_at(b, 36, 32), std::string("Kestrel Seven Television\0\0\0\0\0\0\0\0", 32));
  EXPECT_EQ(raw_at(b, 68, 8), std::string("CA21540\0", 8));
  EXPECT_EQ(u32_at(b, 76), 0xCAFEF00Du);

  const bytes hc = bytes_of(cr.headend_channel);
  // The record written alone must equal its bytes inside the parent, here 12 up to 12 + 56 = 68.
  EXPECT_EQ(hc, bytes(b.begin() + 12, b.begin() + 68));
}

TEST(SnapshotBuilder, TextThatFillsItsFieldIsWrittenWithoutTerminator) {
  // The name has exactly 16 characters and the headend exactly 8, so both fill their fields; the
  // description has 40 and is cut to 32.
  const channel_record cr =
      make_channel_record(1, "SIXTEEN-LETTERS!", std::string(40, 'd'), "HEADEND8");
  const bytes b = bytes_of(cr);
  EXPECT_EQ(raw_at(b, 20, 16), "SIXTEEN-LETTERS!");
  EXPECT_EQ(raw_at(b, 36, 32), std::string(32, 'd'));
  EXPECT_EQ(raw_at(b, 68, 8), "HEADEND8");
  EXPECT_EQ(u32_at(b, 76), 0u);
}

TEST(SnapshotBuilder, ProgramRecordWritesOnlyTheFileBytesOfThePackedData) {
  // The flags contain 0x20 but not 0x40, so movie data precedes the title. No movie argument is
  // given, so its 8 bytes are zeros.
  program_record prog =
      make_program_record(0x00001023, 0x5F5E1000, 0x00ABCDEF, 95, {.title = "Pilot"});
  prog.tuning = 0x00000507;
  fixed_program_record& fp = prog.fixed_program_record;
  fp.genre[0] = 5;
  fp.genre[1] = 0;
  fp.genre[2] = 92;
  fp.genre[3] = 200;
  // Members computed by the parser: none of them may reach the file.
  fp.parts = {0x7777, 0x7777};
  fp.movie = {0x7777, 0x7777, 0x7777, 0x7777};
  for (std::uint8_t& offset : fp.text_offset) offset = 0x77;

  const bytes b = bytes_of(prog);
  ASSERT_EQ(b.size(), 272u);
  EXPECT_EQ(u32_at(b, 0), 272u);
  EXPECT_EQ(u32_at(b, 4), 1u);
  EXPECT_EQ(u32_at(b, 8), 1u);
  EXPECT_EQ(u32_at(b, 12), 0x00000507u);
  EXPECT_EQ(u32_at(b, 16), 0x00001023u);
  EXPECT_EQ(u32_at(b, 20), 0x5F5E1000u);
  EXPECT_EQ(u32_at(b, 24), 0x00ABCDEFu);
  EXPECT_EQ(u16_at(b, 28), 95u);
  // 92 is 0x5c and 200 is 0xc8; the zero in second place shows that a genre of 0 does not end the
  // list.
  EXPECT_EQ(raw_at(b, 30, 4), std::string("\x05\x00\x5c\xc8", 4));
  // The 28-byte head, 8 bytes of movie data (0x20 without 0x40), "Pilot" and its NUL.
  EXPECT_EQ(u16_at(b, 34), (28u + 8u + 6u + 3u) & 0xfffcu);
  EXPECT_EQ(raw_at(b, 36, 8), std::string("\x06\0\0\0\0\0\0\0", 8));
  // The text area starts at 16 + 28 = 44. Its first 8 bytes are the movie data, then come the 6 of
  // the title, so the bytes in use end at 58.
  EXPECT_EQ(raw_at(b, 44, 14), std::string("\0\0\0\0\0\0\0\0Pilot\0", 14));
  EXPECT_TRUE(all_zero(b, 58, 272));

  const bytes fixed = bytes_of(fp);
  ASSERT_EQ(fixed.size(), 256u);
  EXPECT_EQ(fixed, bytes(b.begin() + 16, b.end()));
}

// One row of the packing test: the flags and texts that go in, and the lengths, offsets, area
// bytes and record length expected out. Both vectors have eight entries, in the order of text_len.
struct packing_case {
  const char* name;
  std::uint32_t flags;
  program_texts texts;
  std::vector<std::uint8_t> text_len;
  std::vector<std::uint8_t> text_offset;
  std::string text_area;  // the used part of the area, parts and movie data included
  std::uint16_t record_len;
};

TEST(SnapshotBuilder, ProgramTextsArePackedAfterPartsAndMovieData) {
  // Both structures are passed in each case, even where the flags do not ask for them, so data
  // written without its flag bit would show up.
  const parts_info parts{2, 3};
  const movie_info movie{0x20, 35, 1987, 104};
  const std::string parts_bytes("\x00\x02\x00\x03", 4);
  // As big-endian u16 values: 0x20, then 35 as 0x0023, 1987 as 0x07c3 and 104 as 0x0068.
  const std::string movie_bytes("\x00\x20\x00\x23\x07\xc3\x00\x68", 8);
  // 60 characters, so that the stored length with the NUL is 61.
  const std::string description(61 - 1, 'd');
  // In the last case the parts and movie data take 4 + 8 = 12 bytes, so the title starts at 12 and
  // ends at 26. The three empty texts after it share offset 26 with the guest, whose 2 bytes move
  // the next to 28. In all 32 bytes are used, and 28 + 32 = 60 needs no rounding.
  const packing_case cases[] = {
      {"texts only, lengths 6 0 61",
       0,
       {.title = "Title", .description = description},
       {6, 0, 61, 0, 0, 0, 0, 0},
       {0, 6, 6, 67, 67, 67, 67, 67},
       "Title" + std::string(1, '\0') + description + std::string(1, '\0'),
       96},
      {"no texts at all", 0x1, {}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, "", 28},
      {"movie only",
       0x20,
       {.title = "Heat Wave", .director = "R. Okafor"},
       {10, 0, 0, 0, 0, 0, 0, 10},
       {8, 18, 18, 18, 18, 18, 18, 18},
       movie_bytes + std::string("Heat Wave\0R. Okafor\0", 20),
       56},
      {"parts only",
       0x40,
       {.episode = "Part Two", .actor = "M. Lindqvist"},
       {0, 9, 0, 13, 0, 0, 0, 0},
       {4, 4, 13, 13, 26, 26, 26, 26},
       parts_bytes + std::string("Part Two\0M. Lindqvist\0", 22),
       56},
      {"parts and movie",
       0x60,
       {.title = "The Long Road", .guest = "G", .kelmot = "K", .producer = "P"},
       {14, 0, 0, 0, 2, 2, 2, 0},
       {12, 26, 26, 26, 26, 28, 30, 32},
       parts_bytes + movie_bytes + std::string("The Long Road\0G\0K\0P\0", 20),
       60},
  };
  for (const packing_case& tc : cases) {
    SCOPED_TRACE(tc.name);
    const program_record prog = make_program_record(tc.flags, 1, 2, 3, tc.texts, parts, movie);
    const fixed_program_record& fp = prog.fixed_program_record;
    EXPECT_EQ(std::vector<std::uint8_t>(fp.text_len, fp.text_len + 8), tc.text_len);
    EXPECT_EQ(std::vector<std::uint8_t>(fp.text_offset, fp.text_offset + 8), tc.text_offset);
    EXPECT_EQ(fp.record_len, tc.record_len);
    const bytes b = bytes_of(prog);
    // record_len lies 18 bytes into the fixed program record, which itself starts at 16 in the
    // program record.
    EXPECT_EQ(u16_at(b, 16 + 18), tc.record_len);
    EXPECT_EQ(raw_at(b, 16 + 28, tc.text_area.size()), tc.text_area);
    // Everything after the used part, up to the end of the record, must be zero, so no stray byte
    // follows the last NUL.
    EXPECT_TRUE(all_zero(b, 16 + 28 + tc.text_area.size(), 272));
    // The in-memory copies follow the same flag bits as the packed bytes and stay zero without
    // them.
    EXPECT_EQ(fp.parts.part_number, (tc.flags & 0x40) ? 2u : 0u);
    EXPECT_EQ(fp.movie.year, (tc.flags & 0x20) ? 1987u : 0u);
  }
}

TEST(SnapshotBuilder, ProgramTextsThatOverflowTheAreaAreCut) {
  // Movie data takes 8 bytes and the title 201, so the second text is cut and the third finds no
  // room at all.
  const program_record prog = make_program_record(
      0x20, 1, 2, 3,
      {.title = std::string(200, 't'), .episode = std::string(50, 'e'), .description = "lost"});
  const fixed_program_record& fp = prog.fixed_program_record;
  EXPECT_EQ(fp.text_len[0], 201u);
  // 8 + 201 leaves 19 bytes: 18 characters and the NUL.
  EXPECT_EQ(fp.text_len[1], 19u);
  // A text with no room is dropped whole, and its length of 0 reads the same as that of an empty
  // text.
  EXPECT_EQ(fp.text_len[2], 0u);
  EXPECT_EQ(fp.text[227], '\0');
  // The area is full, so the sum of 259 is masked to 256, the size of the whole fixed program
  // record.
  EXPECT_EQ(fp.record_len, (28 + 228 + 3) & 0xfffc);
}

TEST(SnapshotBuilder, ShowRecordByOffset) {
  const bytes b = bytes_of(distinct_show());
  ASSERT_EQ(b.size(), 444u);
  EXPECT_EQ(u32_at(b, 0), 0x11111111u);
  EXPECT_EQ(u32_at(b, 4), 0x22222222u);
  EXPECT_EQ(u32_at(b, 8), 3u);
  EXPECT_EQ(u32_at(b, 12), 2u);
  EXPECT_EQ(u32_at(b, 16), 0x33333333u);
  EXPECT_EQ(u32_at(b, 20), 0x17u);
  EXPECT_EQ(u32_at(b, 24), 80u);               // channel.struct_size
  EXPECT_EQ(u32_at(b, 24 + 12), 0x0A0B0C0Du);  // channel tmsid
  EXPECT_EQ(raw_at(b, 24 + 68, 8), "CA21540" + std::string(1, '\0'));
  EXPECT_EQ(u32_at(b, 104), 272u);              // program.struct_size
  // The program starts at 104, its fixed part 16 bytes later, and tmsid 8 bytes into that.
  EXPECT_EQ(u32_at(b, 104 + 24), 0x0A0B0C0Du);  // program tmsid
  EXPECT_EQ(raw_at(b, 104 + 44, 2), std::string("T\0", 2));
  const std::uint32_t words[] = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10,
                                 0x11121314, 0x15161718, 0x191A1B1C, 0x1D1E1F20,
                                 0x21222324, 0x25262728, 0x292A2B2C, 0x2D2E2F30};
  // The twelve words fill 376 to 423. The index is added to the message because a failure inside
  // the loop would not tell which word was wrong.
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(u32_at(b, 376 + 4 * i), words[i]) << "word " << i;
  EXPECT_EQ(u16_at(b, 424), 0xBEEFu);
  EXPECT_EQ(u8_at(b, 426), 0xB1u);  // padding_before first
  EXPECT_EQ(u8_at(b, 427), 0xA1u);
  EXPECT_EQ(u64_at(b, 428), 0x0102030405060708ull);
  EXPECT_EQ(u64_at(b, 436), 0x1112131415161718ull);
  // distinct_show returns the same values at each call, so a fresh copy can serve as the expected
  // nested record.
  EXPECT_EQ(bytes(b.begin() + 24, b.begin() + 104), bytes_of(distinct_show().channel));
  EXPECT_EQ(bytes(b.begin() + 104, b.begin() + 376), bytes_of(distinct_show().program));
}

TEST(SnapshotBuilder, ThemeRecordByOffset) {
  theme_record t = make_theme_record(0x15, 120, "comet OR eclipse");
  t.kelmot_id = 0x0BADF00D;
  const bytes b = bytes_of(t);
  ASSERT_EQ(b.size(), 64u);
  EXPECT_EQ(u32_at(b, 0), 0x15u);
  EXPECT_EQ(u32_at(b, 4), 0x0BADF00Du);
  EXPECT_EQ(u32_at(b, 8), 120u);
  EXPECT_EQ(raw_at(b, 12, 16), "comet OR eclipse");
  // The 16 characters of the keywords end at 12 + 16 = 28, and the rest of the 52-byte field is
  // padding.
  EXPECT_TRUE(all_zero(b, 28, 64));
  // 60 characters exceed the field, so 52 are kept and none of them gives way to a NUL.
  const bytes full = bytes_of(make_theme_record(0, 0, std::string(60, 'k')));
  EXPECT_EQ(raw_at(full, 12, 52), std::string(52, 'k'));
}

TEST(SnapshotBuilder, GuideChannelByOffset) {
  guide_channel gc = make_guide_channel(2, 7, "Astronomy", distinct_show(),
                                        make_theme_record(0x14, 60, "telescope"));
  gc.quality = 1;
  // Both halves are non-zero and different, so writing the low word first would be caught by the
  // byte check at offset 8.
  gc.space_allocated = 0x0000000100000002ull;
  gc.keep = 0x44444444;
  gc.days_of_week = 0x7F;
  gc.after_padding = 0x05;
  gc.before_padding = 0x0A;
  gc.flags = 0x06;
  gc.category = 0x00010008;
  gc.channel_id = 0x55555555;
  // The seven values rise by one, which lets the loop below expect 0x66666661 + i at offset 36 + 4
  // * i.
  gc.unknown1 = 0x66666661;
  gc.unknown2 = 0x66666662;
  gc.unknown3 = 0x66666663;
  gc.unknown4 = 0x66666664;
  gc.unknown5 = 0x66666665;
  gc.unknown6 = 0x66666666;
  gc.unknown7 = 0x66666667;
  gc.seconds_reserved = 0x77777777;
  const bytes b = bytes_of(gc);
  ASSERT_EQ(b.size(), 624u);
  EXPECT_EQ(u32_at(b, 0), 2u);
  EXPECT_EQ(u32_at(b, 4), 1u);
  EXPECT_EQ(raw_at(b, 8, 8), std::string("\0\0\0\x01\0\0\0\x02", 8));
  EXPECT_EQ(u32_at(b, 16), 0x44444444u);
  EXPECT_EQ(u32_at(b, 20), 7u);
  EXPECT_EQ(u8_at(b, 24), 0x7Fu);
  EXPECT_EQ(u8_at(b, 25), 0x05u);  // after_padding first
  EXPECT_EQ(u8_at(b, 26), 0x0Au);
  EXPECT_EQ(u8_at(b, 27), 0x06u);
  EXPECT_EQ(u32_at(b, 28), 0x00010008u);
  EXPECT_EQ(u32_at(b, 32), 0x55555555u);
  for (std::uint32_t i = 0; i < 7; ++i)
    EXPECT_EQ(u32_at(b, 36 + 4 * i), 0x66666661u + i) << "unknown" << i + 1;
  EXPECT_EQ(u32_at(b, 64), 0x77777777u);
  // 9 characters and 39 NULs make up the 48 bytes of the label, which takes it up to the show at
  // 116.
  EXPECT_EQ(raw_at(b, 68, 48), "Astronomy" + std::string(39, '\0'));
  EXPECT_EQ(bytes(b.begin() + 116, b.begin() + 560), bytes_of(distinct_show()));
  EXPECT_EQ(bytes(b.begin() + 560, b.end()), bytes_of(gc.theme));
  EXPECT_EQ(u32_at(b, 560), 0x14u);
}

TEST(SnapshotBuilder, EmptyRecordsAreAllZeroBytes) {
  // struct_size and isvalid are zero here too: the put functions write what the record holds, and
  // the make functions are what fill in valid values.
  EXPECT_EQ(bytes_of(guide_channel{}), bytes(624, 0));
  EXPECT_EQ(bytes_of(show_record{}), bytes(444, 0));
  EXPECT_EQ(bytes_of(channel_record{}), bytes(80, 0));
  EXPECT_EQ(bytes_of(program_record{}), bytes(272, 0));
  EXPECT_EQ(bytes_of(theme_record{}), bytes(64, 0));
}

TEST(SnapshotBuilder, SnapshotLaysOutSectionsBackToBack) {
  snapshot_source source;
  source.header = make_header(2, 1);
  source.groups = make_group_data({{0, "Movies"}, {4, "Science"}});
  source.channels = {make_guide_channel(1, 2, "Evening News"), make_guide_channel(3, 1, "Film")};
  // The shows carry different show_id values, so records written in the wrong order or twice would
  // not match the slices below.
  show_record first = distinct_show();
  show_record second = distinct_show();
  second.show_id = 0x22222223;
  show_record third{};
  third.show_id = 0x22222224;
  source.shows = {first, second, third};

  const bytes b = build_snapshot(source);
  ASSERT_EQ(b.size(), 32u + 776u + 2u * 624u + 3u * 444u);
  // Byte 24 of the file is show_offset: 808 + 2 * 624 = 2056, the place where the first show is
  // then looked for.
  EXPECT_EQ(u32_at(b, 24), 2056u);
  // Copies size bytes from offset at. The iterators are unchecked, so the size assertion above has
  // to come first.
  auto slice = [&b](std::size_t at, std::size_t size) {
    return bytes(b.begin() + static_cast<std::ptrdiff_t>(at),
                 b.begin() + static_cast<std::ptrdiff_t>(at + size));
  };
  EXPECT_EQ(slice(0, 32), bytes_of(source.header));
  EXPECT_EQ(slice(32, 776), bytes_of(source.groups));
  EXPECT_EQ(slice(808, 624), bytes_of(source.channels[0]));
  EXPECT_EQ(slice(1432, 624), bytes_of(source.channels[1]));
  // The shows follow at steps of 444: 2056, 2500 and 2944, the last ending at 3388, the size of
  // the file.
  EXPECT_EQ(slice(2056, 444), bytes_of(first));
  EXPECT_EQ(slice(2500, 444), bytes_of(second));
  EXPECT_EQ(slice(2944, 444), bytes_of(third));
}

TEST(SnapshotBuilder, EmptySnapshotIsHeaderAndGroupDataOnly) {
  snapshot_source source;
  source.header = make_header(0);
  source.groups = make_group_data({});
  const bytes b = build_snapshot(source);
  ASSERT_EQ(b.size(), 808u);
  // Without channels the show section starts where the channel section does, and with no shows
  // either, that is also the end of the file.
  EXPECT_EQ(u32_at(b, 24), 808u);
  EXPECT_EQ(u32_at(b, 32), 776u);
  EXPECT_EQ(u32_at(b, 36), 0u);
}

}  // namespace

}  // namespace guidedump
