/*
 * Checks the text listing of program records by building each record in memory, running a dump
 * routine through listing_of and comparing the output with the expected text. Nothing is parsed
 * here, so the members that parsing would compute (parts, movie and text_offset) are set by hand,
 * and put_text keeps a text, its offset and its length in step. The records start out all zero, so
 * what a test leaves unset shows up as zero lines or as no line. The last test compares just the
 * tail of the listing, where the texts stand.
 */
#include "guidedump/core/program_dump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "guidedump/testing/listing_testing.h"

namespace guidedump {

namespace {

// The expected listings give event times in UTC: an event_time of 0 must print as 1970-01-01
// 00:00:00.
class ProgramDump : public utc_listing_test {};

// Places a text (with its NUL) at offset in the text area and records it.
void put_text(fixed_program_record& f, int i, std::uint8_t offset, const std::string& text) {
  // Nothing checks the bounds here: offset plus the text plus its NUL must stay within the 228
  // bytes of the area.
  std::memcpy(f.text + offset, text.c_str(), text.size() + 1);
  f.text_offset[i] = offset;
  // The length counts the NUL, so "E" is stored as 2 and passes the rule that a length of 1 prints
  // nothing.
  f.text_len[i] = static_cast<std::uint8_t>(text.size() + 1);
}

// All the other fields set here would print something, so the empty listing can come from isvalid
// being 0 and from nothing else.
TEST_F(ProgramDump, NotValidPrintsNothing) {
  program_record prog{};
  prog.struct_size = 272;
  prog.unknown1 = 1;
  prog.tuning = 5;
  prog.fixed_program_record.flags = 0x60;
  prog.fixed_program_record.text_len[0] = 5;
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_program_record(w, prog); }), "");
}

TEST_F(ProgramDump, AnyNonZeroIsValidPrintsBothBlocks) {
  program_record prog{};
  prog.isvalid = 2;
  // The last column of the Tuning line leaves out the top bit: 0x80000005 is 2147483653 in full
  // and 5 without it.
  prog.tuning = 0x80000005u;
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_program_record(w, prog); }),
            "Program {\n"
            "  Struct Size             \t0x00000000            0\n"
            "  Unknown1                \t0x00000000            0\n"
            "  Is Valid                \t0x00000002            2\n"
            "  Tuning                  \t0x80000005   2147483653             5\n"
            "  Program {\n"
            "    Flags                   \t0            \n"
            "    Event Time              \t         0             1970-01-01 00:00:00\n"
            "    TMS ID                  \t0x00000000            0\n"
            "    Minutes                 \t    0x0000            0\n"
            "    Record Length           \t    0x0000            0\n"
            "  }\n"
            "}\n");
}

TEST_F(ProgramDump, GenresAndTexts) {
  fixed_program_record f{};
  f.flags = 0x1704;  // Repeat, TV-G and the three bits without a name
  // One second more than a signed 32-bit time can hold; read as signed it would print a date
  // before 1970.
  f.event_time = 0x80000000u;
  f.tmsid = 99;
  f.minutes = 30;
  // Zero entries are skipped but still counted, so the entries at index 1 and 3 print as Genre 2
  // and Genre 4.
  const std::uint8_t genres[4] = {0, 5, 0, 200};
  std::memcpy(f.genre, genres, sizeof genres);
  f.record_len = 96;
  f.text[0] = 'T';  // a length of 1 prints nothing, whatever the byte holds
  f.text_len[0] = 1;
  put_text(f, 1, 1, "E");
  // The texts lie back to back: 3 + 199 = 202 is where the guest text begins. As a signed byte,
  // 199 would be negative and the description would vanish.
  put_text(f, 2, 3, std::string(198, 'D'));  // a length of 199 counts as more than 1
  f.text_offset[3] = 202;                    // length 0: nothing
  put_text(f, 4, 202, "Guest star");
  put_text(f, 5, 213, "K");
  put_text(f, 6, 215, "P");
  put_text(f, 7, 217, "Dir");
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_fixed_program_record(w, f); }),
            "Program {\n"
            "  Flags                   \t1704         Repeat; TV-G& 700\n"
            "  Event Time              \t2147483648             2038-01-19 03:14:08\n"
            "  TMS ID                  \t0x00000063           99\n"
            "  Minutes                 \t    0x001e           30\n"
            "  Genre 2                 \t5 Animated\n"
            "  Genre 4                 \t200 Unrecognized item\n"
            "  Record Length           \t    0x0060           96\n"
            "  Episode                 \tE\n"
            "  Description             \t" +
                std::string(198, 'D') +
                "\n"
                "  Guest                   \tGuest star\n"
                "  Kelmot                  \tK\n"
                "  Producer                \tP\n"
                "  Director                \tDir\n"
                "}\n");
}

TEST_F(ProgramDump, MovieWithoutParts) {
  fixed_program_record f{};
  f.flags = 0x20;
  // 0xC2 is 0x80 + 0x40 + 0x02: two bits print as names, and the one without a name is left over
  // as "& 80".
  f.movie = {0xC2, 40, 1999, 0xFFFF};
  // Offset 8 is the first byte after the 8 bytes of movie data that the flag puts at the front of
  // the area.
  put_text(f, 0, 8, "Matrix");
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_fixed_program_record(w, f); }),
            "Program {\n"
            "  Flags                   \t20           Movie\n"
            "  Event Time              \t         0             1970-01-01 00:00:00\n"
            "  TMS ID                  \t0x00000000            0\n"
            "  Minutes                 \t    0x0000            0\n"
            "  Record Length           \t    0x0000            0\n"
            "  Movie {\n"
            "    MPAA Rating             \tc2           G; R& 80\n"
            "    Stars Times Ten         \t    0x0028           40\n"
            "    Year                    \t    0x07cf         1999\n"
            "    Runtime                 \t    0xffff        65535\n"
            "  }\n"
            "  Title                   \tMatrix\n"
            "}\n");
}

TEST_F(ProgramDump, PartsWithoutMovie) {
  fixed_program_record f{};
  f.flags = 0x40;
  f.parts = {3, 0xFFFF};
  f.movie = {1, 2, 3, 4};  // not printed without its flag
  // Parts data takes 4 bytes, so the first text can begin at 4.
  put_text(f, 0, 4, "Third");
  EXPECT_EQ(listing_of([&](dump_writer& w) { dump_fixed_program_record(w, f); }),
            "Program {\n"
            "  Flags                   \t40           Parts\n"
            "  Event Time              \t         0             1970-01-01 00:00:00\n"
            "  TMS ID                  \t0x00000000            0\n"
            "  Minutes                 \t    0x0000            0\n"
            "  Record Length           \t    0x0000            0\n"
            "  Parts {\n"
            "    Part Number             \t    0x0003            3\n"
            "    Total Parts             \t    0xffff        65535\n"
            "  }\n"
            "  Title                   \tThird\n"
            "}\n");
}

TEST_F(ProgramDump, TextsNeverLeaveTheTextArea) {
  fixed_program_record f{};
  // Runs to the end of the area with no zero byte; the parts that follow
  // the area in memory read "AAAA".
  std::memset(f.text + 220, 'X', 8);
  // 220 + 8 = 228, exactly the end of the area, so the bound has to stop the text, as no zero byte
  // does.
  f.text_offset[0] = 220;
  f.text_len[0] = 8;
  // Both bytes of 0x4141 are 'A', so a read past the area shows up in the listing in either byte
  // order.
  f.parts = {0x4141, 0x4141};
  // Begins outside the area.
  f.text_offset[1] = 228;
  // 228 is the first offset outside the area, and 255 below is the largest the field can hold.
  // Both lengths are above 1, so the lines are still printed, with empty texts.
  f.text_len[1] = 20;
  f.text_offset[2] = 255;
  f.text_len[2] = 2;
  const std::string out = listing_of([&](dump_writer& w) { dump_fixed_program_record(w, f); });
  // The newline right after the eighth X proves that the title stopped at the end of the area.
  EXPECT_NE(out.find("  Record Length           \t    0x0000            0\n"
                     "  Title                   \tXXXXXXXX\n"
                     "  Episode                 \t\n"
                     "  Description             \t\n"
                     "}\n"),
            std::string::npos)
      << out;
}

}  // namespace

}  // namespace guidedump
