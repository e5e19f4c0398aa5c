// The map's line forms: offsets of eight hexadecimal digits and more past
// 4 GiB, paths of records and list elements, each kind of value, messages
// in the order of their offsets, unclaimed bytes, and the paths variant.
#include "guidedump/core/map_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_sink.h"
#include "guidedump/core/tables.h"

namespace guidedump {

namespace {

// Runs write on a new writer and returns all it wrote, the input's name line included. The flush
// must come before the sink is read, as the writer only fills the buffer.
template <typename F>
std::string lines_of(bool offsets, F write) {
  orvane::memory_sink sink;
  {
    output_buffer out(sink);
    map_writer w(out, offsets);
    w.open_input("a b.snapshot");
    write(w);
    EXPECT_EQ(w.flush(), 0);
  }
  return sink.bytes();
}

// One call sequence for both variants, so that their expected texts differ in nothing but the
// first two columns.
void every_kind(map_writer& w) {
  w.enter("header");
  // Held as 28, 0, 0 to force a sort: both messages of offset 0 must come before the version line
  // in the order they were held, and the one of 28 just before the flags.
  w.hold_message(28, "Unexpected late");
  w.hold_message(0, "Unexpected first");
  w.hold_message(0, "Unexpected second");
  w.number(0, 4, "version", 196609);
  w.flags(28, 4, "flags", 1, guide_header_flags_table);
  w.leave();
  w.enter("shows", 41);
  w.enter("program");
  // An offset of nine digits; the next call gives a value whose list of names is expected to be
  // empty.
  w.enumeration(0x123456789, 1, "genre", 92, genre_table, 2);
  w.enumeration(0x12345678a, 1, "genre", 0, genre_table, 3);
  w.leave();
  // The last offset that fits in eight digits, with the largest 64-bit value; the time after it
  // starts at the first offset that needs nine.
  w.big_number(0xFFFFFFFF, 8, "mpeg_size", 18446744073709551615ull);
  w.time(0x100000000, "show_id", 1110823200);
  // The text ends at byte 4, so the hidden bytes start at 5: 0, 'x' and 0, written as +007800. The
  // terminator itself is not among them.
  const std::uint8_t label[8] = {'N', 'e', 'w', 's', 0, 0, 'x', 0};
  w.text(0x100000004, "label", label, "News", 5);
  // The bytes from 2 on are both zero, so no hexadecimal tail is expected.
  const std::uint8_t padded[4] = {'C', 0, 0, 0};
  w.text(0x10000000c, "headend", padded, "C", 2);
  w.leave();
  const std::uint8_t rest[3] = {0xde, 0xad, 0x01};
  w.unclaimed(0x100000010, 3, rest);
  w.all_messages();
}

TEST(MapWriter, LinesOfEveryKind) {
  EXPECT_EQ(lines_of(true, every_kind),
            "# a b.snapshot\n"
            "0x00000000\t0\t!\tUnexpected first\n"
            "0x00000000\t0\t!\tUnexpected second\n"
            "0x00000000\t4\theader.version\t196609\n"
            "0x0000001c\t0\t!\tUnexpected late\n"
            "0x0000001c\t4\theader.flags\t1 [\"AutoSkip defaults to on\"]\n"
            "0x123456789\t1\tshows[41].program.genre[2]\t92 [\"News\"]\n"
            "0x12345678a\t1\tshows[41].program.genre[3]\t0 []\n"
            "0xffffffff\t8\tshows[41].mpeg_size\t\"18446744073709551615\"\n"
            "0x100000000\t4\tshows[41].show_id\t1110823200 \"2005-03-14T18:00:00Z\"\n"
            "0x100000004\t8\tshows[41].label\t\"News\" +007800\n"
            "0x10000000c\t4\tshows[41].headend\t\"C\"\n"
            "0x100000010\t3\t(unclaimed)\tdead01 3\n");
}

// Messages lose their offset as well, yet still stand where it puts them.
TEST(MapWriter, ThePathsVariantLeavesOutOffsetAndSize) {
  EXPECT_EQ(lines_of(false, every_kind),
            "# a b.snapshot\n"
            "!\tUnexpected first\n"
            "!\tUnexpected second\n"
            "header.version\t196609\n"
            "!\tUnexpected late\n"
            "header.flags\t1 [\"AutoSkip defaults to on\"]\n"
            "shows[41].program.genre[2]\t92 [\"News\"]\n"
            "shows[41].program.genre[3]\t0 []\n"
            "shows[41].mpeg_size\t\"18446744073709551615\"\n"
            "shows[41].show_id\t1110823200 \"2005-03-14T18:00:00Z\"\n"
            "shows[41].label\t\"News\" +007800\n"
            "shows[41].headend\t\"C\"\n"
            "(unclaimed)\tdead01 3\n");
}

// A text is a JSON string, whatever its bytes; a message held for an
// offset past every line comes at the end.
TEST(MapWriter, TextsAreJsonStringsAndLateMessagesComeLast) {
  const std::string map = lines_of(true, [](map_writer& w) {
    w.hold_message(100, "Error parsing orvane show 0");
    const std::uint8_t text[6] = {'"', '\\', 0xe9, '\n', 0, 0};
    // The quote, the backslash and the newline come out escaped, while byte 0xe9 becomes the
    // character U+00E9.
    w.text(0, "name", text, "\"\\\xe9\n", 5);
    // 99 is one short of the held offset, so nothing is written here and the message is left to
    // all_messages.
    w.messages_up_to(99);
    w.all_messages();
  });
  EXPECT_EQ(map,
            "# a b.snapshot\n"
            "0x00000000\t6\tname\t\"\\\"\\\\\u00e9\\n\"\n"
            "0x00000064\t0\t!\tError parsing orvane show 0\n");
}

}  // namespace

}  // namespace guidedump
