/*
 * Checks the listing text that the dump routines print for records built in memory, so no parser
 * takes part. A test fills a record, passes listing_of a lambda that calls one dump routine with
 * the writer it receives, and compares the returned string, either whole or by searching it for
 * certain lines. Records start zeroed, so a field the test does not set shows how a zero is
 * printed. full_show supplies the populated show that several tests reuse or alter, and outline
 * cuts a long listing down to its block lines where only nesting and order matter.
 */
#include "guidedump/core/guide_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "guidedump/testing/listing_testing.h"

namespace guidedump {

namespace {

// TEST_F uses the fixture class name as the suite name, so this empty subclass makes the tests
// report as GuideDump. The expected dates are written in UTC and match only if the listing renders
// times that way.
class GuideDump : public utc_listing_test {};

// Fills a fixed-size text field: clears it, then copies at most size bytes without the terminator.
// Shorter text is therefore followed by zeros, while text of size characters or more fills the
// field and leaves no NUL, which several tests rely on.
void set_text(char* field, std::size_t size, const char* text) {
  std::memset(field, 0, size);
  std::memcpy(field, text, std::min(size, std::strlen(text)));
}

// A show with every part in use: channel, program with parts and movie.
show_record full_show() {
  // Value-initialised, so fields not set below are zero; guaranteed, times sent and upgrade flag
  // appear as zero lines in the listing for that reason.
  show_record rs{};
  // Ids are printed as seconds since 1970 with their date: 1262304000 is 2010-01-01 00:00:00 UTC,
  // and the show id, 3600 higher, is 01:00:00.
  rs.channel_id = 1262304000;
  rs.show_id = 1262307600;
  rs.input_source = 3;
  rs.quality = 1;
  // 0x0B is 0x03 plus 0x08. The two low bits have names; the bit without one must not be lost, so
  // it is printed after them as "& 08".
  rs.flags = 0x0B;
  channel_record& c = rs.channel;
  c.struct_size = 80;
  c.unknown1 = 1;
  c.isvalid = 1;
  c.headend_channel.tmsid = 10021;
  c.headend_channel.tuning = 702;
  c.headend_channel.device = 64;
  c.headend_channel.service_tier = 3;
  set_text(c.headend_channel.name, sizeof c.headend_channel.name, "KQED");
  // 32 characters: the field holds no NUL.
  set_text(c.headend_channel.description, sizeof c.headend_channel.description,
           "Public Television San Francisco!");
  set_text(c.headend, sizeof c.headend, "CA04567");
  c.guide_index = 7;
  program_record& p = rs.program;
  p.struct_size = 272;
  p.unknown1 = 1;
  p.isvalid = 1;
  p.tuning = 702;
  fixed_program_record& f = p.fixed_program_record;
  f.flags = 0x63;
  f.event_time = 1262304000;
  f.tmsid = 12345678;
  f.minutes = 120;
  // Genre lines are numbered from 1, so entries 0 and 2 appear as Genre 1 and Genre 3. Entry 1
  // stays zero to show that an unused genre gets no line and does not renumber the next.
  f.genre[0] = 1;
  f.genre[2] = 92;
  f.record_len = 60;
  // Lengths count the terminator: "Casablanca" is 10 letters plus NUL, 11 bytes, and "Drama" is 6.
  // The first text starts at 12, so the next starts at 12 + 11 = 23 and ends at 23 + 6 = 29. Entry
  // 1 is empty and shares offset 23; the later entries all sit at 29. Lengths, copies and offsets
  // have to be changed together.
  f.text_len[0] = 11;
  f.text_len[2] = 6;
  std::memcpy(f.text + 12, "Casablanca", 11);
  std::memcpy(f.text + 23, "Drama", 6);
  f.parts = {1, 2};
  // 0x30 has two bits set, so the rating line must list two names, PG and PG13. The 35 is printed
  // as stored, not divided by ten.
  f.movie = {0x30, 35, 1942, 102};
  const std::uint8_t offsets[8] = {12, 23, 23, 29, 29, 29, 29, 29};
  std::memcpy(f.text_offset, offsets, sizeof offsets);
  rs.ivs_status = 2;
  // With the top bit set, the line gains a third number, here 1. An id of zero, as in
  // GuideChannelBlock, prints only the hex and decimal columns.
  rs.remote_guide_id = 0x80000001u;
  rs.download_id = 5;
  rs.seconds = 3600;
  rs.gop_count = 1;
  rs.gop_highest_seen = 2;
  rs.gop_last_seen = 3;
  rs.checkpointed = 4;
  rs.intact = 1;
  rs.instance = 9;
  rs.unused1 = 0xBEEF;
  rs.padding_before = 5;
  rs.padding_after = 10;
  // 4294967296 is 2 to the 32nd, one more than 32 bits can hold, so a size cut to 32 bits on its
  // way to the listing would print as 0.
  rs.index_size = 4294967296ull;
  rs.mpeg_size = 123456789012ull;
  return rs;
}

// Compares the whole listing, so it also fixes the layout: nested blocks indent by two spaces,
// labels are padded to 24 columns whatever the depth, and a tab precedes the value. Of the
// program's texts only entries 0 and 2 are filled, and they come out as Title and Description; the
// empty ones have no line.
TEST_F(GuideDump, ShowWithChannelAndProgram) {
  const show_record rs = full_show();
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_show_record(w, rs); }),
            "Orvane Show {\n"
            "  Channel ID              \t1262304000             2010-01-01 00:00:00\n"
            "  Show ID                 \t1262307600             2010-01-01 01:00:00\n"
            "  Input Source            \t3 Tuner\n"
            "  Quality                 \t1 Medium\n"
            "  Guaranteed              \t0x00000000            0\n"
            "  Flags                   \tb            Manual record; AutoSkip on& 08\n"
            "  Channel {\n"
            "    Struct Size             \t0x00000050           80\n"
            "    Unknown1                \t0x00000001            1\n"
            "    Is Valid                \t0x00000001            1\n"
            "    Headend Channel {\n"
            "      TMS ID                  \t0x00002725        10021\n"
            "      Tuning                  \t    0x02be          702\n"
            "      Device                  \t64 Standard\n"
            "      Service Tier            \t3 Premium\n"
            "      Name                    \tKQED\n"
            "      Description             \tPublic Television San Francisco!\n"
            "    }\n"
            "    Headend                 \tCA04567\n"
            "    Guide Index             \t0x00000007            7\n"
            "  }\n"
            "  Program {\n"
            "    Struct Size             \t0x00000110          272\n"
            "    Unknown1                \t0x00000001            1\n"
            "    Is Valid                \t0x00000001            1\n"
            "    Tuning                  \t0x000002be          702\n"
            "    Program {\n"
            "      Flags                   \t63           Closed Captioned; Stereo; Movie; Parts\n"
            "      Event Time              \t1262304000             2010-01-01 00:00:00\n"
            "      TMS ID                  \t0x00bc614e     12345678\n"
            "      Minutes                 \t    0x0078          120\n"
            "      Genre 1                 \t1 Action\n"
            "      Genre 3                 \t92 News\n"
            "      Record Length           \t    0x003c           60\n"
            "      Parts {\n"
            "        Part Number             \t    0x0001            1\n"
            "        Total Parts             \t    0x0002            2\n"
            "      }\n"
            "      Movie {\n"
            "        MPAA Rating             \t30           PG; PG13\n"
            "        Stars Times Ten         \t    0x0023           35\n"
            "        Year                    \t    0x0796         1942\n"
            "        Runtime                 \t    0x0066          102\n"
            "      }\n"
            "      Title                   \tCasablanca\n"
            "      Description             \tDrama\n"
            "    }\n"
            "  }\n"
            "  IVS Status              \t2 Internet Downloadable\n"
            "  Remote Guide ID         \t0x80000001   2147483649             1\n"
            "  Download ID             \t0x00000005            5\n"
            "  Times Sent              \t0x00000000            0\n"
            "  Seconds                 \t0x00000e10         3600\n"
            "  GOP Count               \t0x00000001            1\n"
            "  GOP Highest Seen        \t0x00000002            2\n"
            "  GOP Last Seen           \t0x00000003            3\n"
            "  Checkpointed            \t0x00000004            4\n"
            "  Intact                  \t0x00000001            1\n"
            "  Upgrade Flag            \t0x00000000            0\n"
            "  Instance                \t0x00000009            9\n"
            "  Unused1                 \t    0xbeef        48879\n"
            "  Padding Before          \t      0x05            5\n"
            "  Padding After           \t      0x0a           10\n"
            "  Index Size              \t0x0000000100000000               4294967296\n"
            "  MPEG Size               \t0x0000001cbe991a14             123456789012\n"
            "}\n");
}

// Only the two isvalid fields are cleared while the rest of both records stays filled, so the
// blocks must vanish because of isvalid and not because their contents are empty.
TEST_F(GuideDump, EmptyChannelAndProgramAreLeftOut) {
  show_record rs = full_show();
  rs.channel.isvalid = 0;
  rs.program.isvalid = 0;
  const std::string out = listing_of([&](dump_writer& w) { dump_show_record(w, rs); });
  // The brace is part of the search because the "Channel ID" line of the show itself must remain.
  // The same text would also match a "Headend Channel {" block.
  EXPECT_EQ(out.find("Channel {"), std::string::npos);
  EXPECT_EQ(out.find("Program {"), std::string::npos);
  EXPECT_EQ(out.find("Headend"), std::string::npos);
  // Flags must be followed directly by IVS Status, which shows that the omitted blocks leave no
  // blank line or stray brace between them.
  EXPECT_NE(out.find("  Flags                   \tb            Manual record; AutoSkip on& 08\n"
                     "  IVS Status              \t2 Internet Downloadable\n"),
            std::string::npos);
}

// Any non-zero isvalid counts, not just 1, hence the 2. The device and service tier values have no
// name in their tables, so the number is kept and "Unrecognized item" printed after it.
TEST_F(GuideDump, ChannelRecordIsPrintedWhenIsValidIsNonZero) {
  channel_record c{};
  c.isvalid = 2;  // struct_size 0 does not matter to the listing
  set_text(c.headend_channel.name, sizeof c.headend_channel.name, "ABCDEFGHIJKLMNOP");
  set_text(c.headend_channel.description, sizeof c.headend_channel.description, "Next");
  c.headend_channel.device = 27;
  c.headend_channel.service_tier = 0;
  // Eight letters fill the field without a NUL, so the dump has to stop by size. Reading on into
  // guide_index would print "ABCDEFGHAAAA", since its four bytes are all 0x41, the letter A, in
  // either byte order.
  set_text(c.headend, sizeof c.headend, "ABCDEFGH");
  c.guide_index = 0x41414141;  // what an overrun of the headend field would show
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_channel_record(w, c); }),
            "Channel {\n"
            "  Struct Size             \t0x00000000            0\n"
            "  Unknown1                \t0x00000000            0\n"
            "  Is Valid                \t0x00000002            2\n"
            "  Headend Channel {\n"
            "    TMS ID                  \t0x00000000            0\n"
            "    Tuning                  \t    0x0000            0\n"
            "    Device                  \t27 Unrecognized item\n"
            "    Service Tier            \t0 Unrecognized item\n"
            "    Name                    \tABCDEFGHIJKLMNOP\n"
            "    Description             \tNext\n"
            "  }\n"
            "  Headend                 \tABCDEFGH\n"
            "  Guide Index             \t0x41414141   1094795585\n"
            "}\n");
}

// A headend channel keeps its Name and Description lines even when the texts are empty, with
// nothing after the tab. This differs from a program record, whose empty texts get no line.
TEST_F(GuideDump, EmptyTextsStillPrintTheirLines) {
  const headend_channel hc{};
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_headend_channel(w, hc); }),
            "Headend Channel {\n"
            "  TMS ID                  \t0x00000000            0\n"
            "  Tuning                  \t    0x0000            0\n"
            "  Device                  \t0 Standard\n"
            "  Service Tier            \t0 Unrecognized item\n"
            "  Name                    \t\n"
            "  Description             \t\n"
            "}\n");
}

// The routine tests isvalid itself, so a direct call with zero prints nothing at all, not even
// braces. The other fields are non-zero to show that they have no say.
TEST_F(GuideDump, ChannelRecordWithIsValidZeroPrintsNothing) {
  channel_record c{};
  c.struct_size = 80;
  c.unknown1 = 1;
  c.guide_index = 3;
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_channel_record(w, c); }), "");
}

TEST_F(GuideDump, GuideChannelBlock) {
  // Only a pointer is passed to the dump, so the table marks its own end with the all-ones entry
  // and null name. News, bit 0x8, is placed before Sports, bit 0x1, to show that names come out in
  // table order and not in bit order.
  const named_value categories[] = {
      {0x8, "News"}, {0x1, "Sports"}, {0x10000, "Received"}, {0xFFFFFFFF, nullptr}};
  // Value-initialised, so the embedded show has isvalid 0 in its channel and program and prints
  // neither block. unknown1 also stays zero, and its line shows 1970-01-01 because it is printed
  // as a time, unlike unknown2 to unknown7.
  auto gc = std::make_unique<guide_channel>();
  gc->channel_type = 2;
  gc->quality = 3;
  gc->space_allocated = 5368709120ull;
  gc->keep = 2;
  gc->stored = 3;
  gc->days_of_week = 0x7F;
  gc->after_padding = 5;
  gc->before_padding = 10;
  gc->flags = 0x0A;
  // 0x10109 is 0x10000 + 0x100 + 0x8 + 0x1. Three of these are in the table and print as News;
  // Sports; Received, and the remaining 0x100 follows as "& 100".
  gc->category = 0x10109;
  gc->channel_id = 1262304000;
  gc->unknown2 = 2;
  gc->unknown3 = 3;
  gc->unknown4 = 4;
  gc->unknown5 = 5;
  gc->unknown6 = 6;
  gc->unknown7 = 7;
  // The top bit is set to show that the value prints unsigned, as 2147483648 and not as a negative
  // number.
  gc->seconds_reserved = 0x80000000u;
  // 48 characters, no NUL; the show's first bytes after it read "AAAA".
  set_text(gc->label, sizeof gc->label, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv");
  gc->show.channel_id = 0x41414141;
  gc->theme.flags = 0x41;
  gc->theme.kelmot_id = 17;
  gc->theme.minutes = 30;
  set_text(gc->theme.keywords, sizeof gc->theme.keywords,
           "01234567890123456789012345678901234567890123456789AB");
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_guide_channel(w, *gc, categories); }),
            "Guide Channel {\n"
            "  Guide Channel Type      \t2 Theme\n"
            "  quality                 \t3 Unrecognized item\n"
            "  space_allocated         \t0x0000000140000000               5368709120\n"
            "  keep                    \t0x00000002            2\n"
            "  stored                  \t0x00000003            3\n"
            "  days_of_week            \t7f           Sun; Mon; Tue; Wed; Thu; Fri; Sat\n"
            "  after_padding           \t      0x05            5\n"
            "  before_padding          \t      0x0a           10\n"
            "  flags                   \ta            IVS& 08\n"
            "  category                \t10109        News; Sports; Received& 100\n"
            "  Channel ID              \t1262304000             2010-01-01 00:00:00\n"
            "  unknown1                \t         0             1970-01-01 00:00:00\n"
            "  unknown2                \t0x00000002            2\n"
            "  unknown3                \t0x00000003            3\n"
            "  unknown4                \t0x00000004            4\n"
            "  unknown5                \t0x00000005            5\n"
            "  unknown6                \t0x00000006            6\n"
            "  unknown7                \t0x00000007            7\n"
            "  seconds_reserved        \t0x80000000   2147483648\n"
            "  label                   \tABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv\n"
            "  Orvane Show {\n"
            "    Channel ID              \t1094795585             2004-09-10 05:53:05\n"
            "    Show ID                 \t         0             1970-01-01 00:00:00\n"
            "    Input Source            \t0 Raw RF\n"
            "    Quality                 \t0 High\n"
            "    Guaranteed              \t0x00000000            0\n"
            "    Flags                   \t0            \n"
            "    IVS Status              \t0 Local\n"
            "    Remote Guide ID         \t0x00000000            0\n"
            "    Download ID             \t0x00000000            0\n"
            "    Times Sent              \t0x00000000            0\n"
            "    Seconds                 \t0x00000000            0\n"
            "    GOP Count               \t0x00000000            0\n"
            "    GOP Highest Seen        \t0x00000000            0\n"
            "    GOP Last Seen           \t0x00000000            0\n"
            "    Checkpointed            \t0x00000000            0\n"
            "    Intact                  \t0x00000000            0\n"
            "    Upgrade Flag            \t0x00000000            0\n"
            "    Instance                \t0x00000000            0\n"
            "    Unused1                 \t    0x0000            0\n"
            "    Padding Before          \t      0x00            0\n"
            "    Padding After           \t      0x00            0\n"
            "    Index Size              \t0x0000000000000000                        0\n"
            "    MPEG Size               \t0x0000000000000000                        0\n"
            "  }\n"
            "  Orvane Theme {\n"
            "    Flags                   \t41           Actor search& 40\n"
            "    Kelmot ID               \t0x00000011           17\n"
            "    Minutes                 \t0x0000001e           30\n"
            "    Keywrods                \t01234567890123456789012345678901234567890123456789AB\n"
            "  }\n"
            "}\n");
}

// The values describe a consistent file: group data follows the 32-byte header, channels start at
// 32 + 776 = 808, and shows at 808 + 2 x 624 = 2056. The initialiser depends on the order of the
// fields in guide_header.
TEST_F(GuideDump, GuideHeaderBlock) {
  const guide_header h{0x00030001, 32, 2, 3, 32, 808, 2056, 1};
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_guide_header(w, h); }),
            "Orvane Guide Header {\n"
            "  Version                 \t0x00030001       196609\n"
            "  Struct Size             \t0x00000020           32\n"
            "  Num Channels #1         \t0x00000002            2\n"
            "  Num Channels #2         \t0x00000003            3\n"
            "  Group Data Offset       \t0x00000020           32\n"
            "  Channel Offset          \t0x00000328          808\n"
            "  Show Offset             \t0x00000808         2056\n"
            "  Flags                   \t1            AutoSkip defaults to on\n"
            "}\n");
}

// All index lines come before the first name line, and both lists are numbered from 0 by position,
// not by the index value stored there.
TEST_F(GuideDump, GroupDataListsIndexesThenNames) {
  auto gd = std::make_unique<group_data>();
  gd->struct_size = 776;
  gd->num_categories = 4;
  const std::uint32_t index[4] = {3, 35, 16, 0};
  // One case per entry: 0 is the start of the area, 5 is just past "News" and its NUL, 600 lies
  // beyond the area and must give an empty name, and 508 leaves room for exactly four letters
  // before the area ends at 512.
  const std::uint32_t offset[4] = {0, 5, 600, 508};
  for (int i = 0; i < 4; ++i) {
    gd->category_index[i] = index[i];
    gd->category_name_offset[i] = offset[i];
  }
  // Twelve bytes take in both terminators: 4 + 1 + 6 + 1.
  std::memcpy(gd->category_names, "News\0Sports", 12);
  std::memcpy(gd->category_names + 508, "WXYZ", 4);  // runs to the end of the area
  gd->category_names[512] = '!';                     // never printed
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_group_data(w, *gd); }),
            "Group Data {\n"
            "  Struct Size             \t0x00000308          776\n"
            "  Num Categories          \t0x00000004            4\n"
            "  Category Index 0        \t0x00000003            3\n"
            "  Category Index 1        \t0x00000023           35\n"
            "  Category Index 2        \t0x00000010           16\n"
            "  Category Index 3        \t0x00000000            0\n"
            "  Category Name 0         \tNews\n"
            "  Category Name 1         \tSports\n"
            "  Category Name 2         \t\n"
            "  Category Name 3         \tWXYZ\n"
            "}\n");
}

// num_categories alone decides what is listed: index 0 holds 5, yet with a count of zero neither
// an index nor a name line appears.
TEST_F(GuideDump, GroupDataWithNoCategories) {
  group_data gd{};
  gd.struct_size = 776;
  gd.category_index[0] = 5;
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_group_data(w, gd); }),
            "Group Data {\n"
            "  Struct Size             \t0x00000308          776\n"
            "  Num Categories          \t0x00000000            0\n"
            "}\n");
}

// The count line shows the stored 40 unchanged, while the lists stop at 32 entries, so an
// oversized count is visible but does not drive the loops past that limit.
TEST_F(GuideDump, GroupDataListsAtMostThirtyTwoCategories) {
  group_data gd{};
  gd.num_categories = 40;
  for (std::uint32_t i = 0; i < 32; ++i) gd.category_index[i] = i;
  const std::string out = listing_of([&](dump_writer& w) { dump_group_data(w, gd); });
  EXPECT_NE(out.find("  Num Categories          \t0x00000028           40\n"), std::string::npos);
  // Index 31 must be followed at once by Name 0, so the index list ends there. The names are empty
  // because their zero offsets point at a zero byte.
  EXPECT_NE(out.find("  Category Index 31       \t0x0000001f           31\n"
                     "  Category Name 0         \t\n"),
            std::string::npos);
  // Including the closing brace in the search proves that name 31 is the last line of the block.
  EXPECT_NE(out.find("  Category Name 31        \t\n}\n"), std::string::npos);
  EXPECT_EQ(out.find("Category Index 32"), std::string::npos);
  EXPECT_EQ(out.find("Category Name 32"), std::string::npos);
}

// The four blocks are printed even for a zeroed snapshot; the channel and show lists then appear
// as an opening and a closing line with nothing between.
TEST_F(GuideDump, EmptySnapshot) {
  const auto ss = std::make_unique<guide_snapshot>();
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_snapshot(w, *ss); }),
            "Orvane Guide Snapshot {\n"
            "  Orvane Guide Header {\n"
            "    Version                 \t0x00000000            0\n"
            "    Struct Size             \t0x00000000            0\n"
            "    Num Channels #1         \t0x00000000            0\n"
            "    Num Channels #2         \t0x00000000            0\n"
            "    Group Data Offset       \t0x00000000            0\n"
            "    Channel Offset          \t0x00000000            0\n"
            "    Show Offset             \t0x00000000            0\n"
            "    Flags                   \t0            \n"
            "  }\n"
            "  Group Data {\n"
            "    Struct Size             \t0x00000000            0\n"
            "    Num Categories          \t0x00000000            0\n"
            "  }\n"
            "  Orvane Channels {\n"
            "  }\n"
            "  Orvane Shows {\n"
            "  }\n"
            "}\n");
}

// The block lines of a listing, in order, without their indent.
std::string outline(const std::string& listing) {
  std::string result;
  std::size_t start = 0;
  while (start < listing.size()) {
    // Every line must end in a newline: without one, find returns npos and end + 1 wraps to 0,
    // which would restart the walk from the top. A line must also hold something besides spaces,
    // or the substr below throws.
    const std::size_t end = listing.find('\n', start);
    const std::string line = listing.substr(start, end - start);
    start = end + 1;
    // A field line has a tab between label and value; opening and closing lines have none. "Group
    // Data {", its fields and "}" thus shrink to the two brace lines.
    if (line.find('\t') != std::string::npos) continue;
    result += line.substr(line.find_first_not_of(' ')) + "\n";
  }
  return result;
}

// The full show is put last in each list, so the outline tells the entries apart and reveals a
// wrong order. num_channels_2 stays 0 while three shows are listed, so the show list follows the
// array and not that header count.
TEST_F(GuideDump, SnapshotListsEveryChannelThenEveryShow) {
  auto ss = std::make_unique<guide_snapshot>();
  ss->guide_header.num_channels_1 = 2;
  ss->channels.resize(2);
  ss->channels[1].category = 0x10001;
  ss->channels[1].show = full_show();
  ss->shows.resize(3);
  ss->shows[2] = full_show();
  std::memcpy(ss->group_data.category_names, "Movies", 7);
  // As in a parsed snapshot, the name points into the snapshot's own group data, so it is valid
  // only while that snapshot lives. The all-ones entry below closes the table.
  ss->category_table[0] = {0x1, ss->group_data.category_names};
  ss->category_table[1] = {0x10000, "Received"};
  ss->category_table[2] = {0xFFFFFFFF, nullptr};
  const std::string out = listing_of([&](dump_writer& w) { dump_snapshot(w, *ss); });
  EXPECT_EQ(outline(out),
            "Orvane Guide Snapshot {\n"
            "Orvane Guide Header {\n}\n"
            "Group Data {\n}\n"
            "Orvane Channels {\n"
            "Guide Channel {\nOrvane Show {\n}\nOrvane Theme {\n}\n}\n"
            "Guide Channel {\nOrvane Show {\nChannel {\nHeadend Channel {\n}\n}\n"
            "Program {\nProgram {\nParts {\n}\nMovie {\n}\n}\n}\n}\nOrvane Theme {\n}\n}\n"
            "}\n"
            "Orvane Shows {\n"
            "Orvane Show {\n}\n"
            "Orvane Show {\n}\n"
            "Orvane Show {\nChannel {\nHeadend Channel {\n}\n}\n"
            "Program {\nProgram {\nParts {\n}\nMovie {\n}\n}\n}\n}\n"
            "}\n"
            "}\n");
  // Category lines are dropped by outline, so they are searched for in the full listing. Channel 0
  // has no bits and an empty value; channel 1 has 0x10001, which is 0x10000 + 0x1, and takes both
  // names from the snapshot's table. The six leading spaces are three levels of nesting.
  EXPECT_NE(out.find("      category                \t0            \n"), std::string::npos);
  EXPECT_NE(out.find("      category                \t10001        Movies; Received\n"),
            std::string::npos);
}

}  // namespace

}  // namespace guidedump
