/*
 * Checks which heads recognise_foreign_file takes for a foreign format and which it leaves to be
 * read as an index. Two tables pair built heads with the expected kind: accepted signatures, some
 * cut to their shortest length, and near misses, many of them a byte or a bit away. The later
 * tests plant 0x47 in index records, fill heads at random and move a signature past the bytes
 * looked at. Heads built as strings, easy to cut and join, go through bytes_of to become the
 * unsigned bytes the recogniser reads. The tests share no changing state, so their order does not
 * matter.
 */
#include "commercial/core/foreign_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "commercial/testing/foreign_file_testing.h"
#include "commercial/testing/index_testing.h"

namespace commercial {

namespace {

// The conversion to unsigned keeps each byte's bits, so '\xBA' arrives as 0xBA even where char is
// signed.
std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// bytes with 0x47 at offset 4 and every 32 bytes after it, as an index
// whose column 4 holds 0x47 in every record.
std::string with_sync_bytes_32_apart(std::string bytes) {
  // Eight m2ts packets are 1536 bytes, or 48 records, so this writes offsets 4, 36 and so on to
  // 1508. Every sixth of them is a packet's own sync byte.
  for (std::size_t at = 4; at < bytes.size(); at += 32) bytes[at] = '\x47';
  return bytes;
}

struct recognition_case {
  const char* name;
  std::string head;
  foreign_kind kind;
};

// Cut streams are given at their limits. An uncut one needs 7 * 188 + 1 = 1317 bytes. One cut just
// after a sync byte has its next at 187, the last offset tried, and needs 187 + 8 * 188 + 1 = 1692
// bytes, exactly k_foreign_head_size.
TEST(RecogniseForeignFile, EachSignature) {
  std::string stuffed = k_mpeg2_pack;
  // The low three bits of the pack header's last byte count the stuffing: 0xFA & 0x07 is 2, so the
  // start code is looked for two bytes later.
  stuffed.back() = '\xFA';  // two stuffing bytes
  const recognition_case cases[] = {
      {"eight packets", ts_packets(8), foreign_kind::mpeg_transport_stream},
      {"eight packets, the eighth cut after its sync byte", ts_packets(8).substr(0, 7 * 188 + 1),
       foreign_kind::mpeg_transport_stream},
      {"a long transport stream", ts_packets(40), foreign_kind::mpeg_transport_stream},
      {"cut after the first byte of a packet", ts_packets(10).substr(1),
       foreign_kind::mpeg_transport_stream},
      {"cut in the middle of a packet", ts_packets(16).substr(1000),
       foreign_kind::mpeg_transport_stream},
      {"cut just after a sync byte, nine packets left", ts_packets(10).substr(1, 187 + 8 * 188 + 1),
       foreign_kind::mpeg_transport_stream},
      {"m2ts", m2ts_packets(8), foreign_kind::mpeg_transport_stream},
      {"m2ts, the eighth packet cut after its sync byte", m2ts_packets(8).substr(0, 7 * 192 + 5),
       foreign_kind::mpeg_transport_stream},
      {"m2ts with 0x47 every 32 bytes from its first sync byte on, but once",
       [] {
         std::string bytes = with_sync_bytes_32_apart(m2ts_packets(8));
         // Record 41 is the last one is_m2ts looks at, as (8 - 1) * 192 / 32 is 42 and its loop
         // stops below that. 41 is no multiple of 6, so the eight packet sync bytes stay whole and
         // this one byte decides for m2ts.
         bytes[4 + 32 * 41] = '\x10';
         return bytes;
       }(),
       foreign_kind::mpeg_transport_stream},
      {"MPEG-2 pack header", k_mpeg2_pack + k_system_header, foreign_kind::mpeg_program_stream},
      {"MPEG-2 pack header with stuffing", stuffed + "\xFF\xFF" + k_system_header,
       foreign_kind::mpeg_program_stream},
      {"MPEG-2 pack header, then a video stream",
       k_mpeg2_pack + byte_string({0x00, 0x00, 0x01, 0xE0}), foreign_kind::mpeg_program_stream},
      {"MPEG-1 pack header", k_mpeg1_pack + k_system_header, foreign_kind::mpeg_program_stream},
      {"MP4", k_mp4_ftyp, foreign_kind::mp4},
      {"QuickTime",
       byte_string({0x00, 0x00, 0x00, 0x14}) + "ftypqt  " + byte_string({0x20, 0x05, 0x03, 0x00}),
       foreign_kind::mp4},
      {"Matroska", ebml_header("matroska"), foreign_kind::matroska},
      {"WebM", ebml_header("webm"), foreign_kind::matroska},
      {"DocType with zero padding", ebml_header(std::string("webm\0\0", 6)),
       foreign_kind::matroska},
      {"guide snapshot", k_snapshot_header, foreign_kind::guide_snapshot},
      {"guide snapshot header alone", k_snapshot_header.substr(0, 8), foreign_kind::guide_snapshot},
  };
  for (const recognition_case& c : cases) {
    // The name goes into the message of a failed check, which otherwise would not tell the table's
    // rows apart.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(recognise_foreign_file(bytes_of(c.head)), c.kind);
  }
}

TEST(RecogniseForeignFile, NearMissesStayAnIndex) {
  std::string eighth_wrong = ts_packets(8);
  // Offset 1316 is the eighth sync byte, the last one that a stream starting at offset 0 must
  // show.
  eighth_wrong[7 * 188] = '\x48';
  std::string marker2 = k_mpeg2_pack;
  marker2[6] = '\x00';  // an SCR marker bit clear
  std::string mux2 = k_mpeg2_pack;
  // 0xC2 ends in binary 10, and both low bits must be set.
  mux2[12] = '\xC2';  // a mux rate marker bit clear
  std::string marker1 = k_mpeg1_pack;
  // Byte 9 of the MPEG-1 form carries a marker in its top bit, ahead of the mux rate.
  marker1[9] = '\x00';
  std::string stuffed = k_mpeg2_pack;
  stuffed.back() = '\xF9';  // one stuffing byte that is not 0xFF
  std::string big_size = ebml_header("matroska");
  // 0xFF is a one-byte size whose seven value bits are all ones, which get_vint refuses.
  big_size[4] = '\xFF';  // unknown size
  std::string long_id = ebml_header("matroska");
  // 0x08 has four leading zero bits, which makes the ID five bytes long, one above
  // k_most_id_bytes.
  long_id[5] = '\x08';  // a child ID of five bytes
  // Records whose every byte but the time stamp is a sync byte: the time
  // stamps' first bytes break the run of packets.
  std::string sync_filled;
  // 48 records fill 1536 bytes, as eight m2ts packets do, so the m2ts sync bytes are all there;
  // column 4 holding 0x47 in the records between them as well is what rules that format out.
  for (std::uint64_t i = 0; i < 48; ++i) sync_filled += make_record(0x47, i * k_second, 0x47);
  // A stream cut inside a packet needs nine sync bytes, not eight: nine packets less 100 bytes
  // have their first at offset 88 and only eight in all, so they stay an index.
  const recognition_case cases[] = {
      {"nothing", "", foreign_kind::none},
      {"a single sync byte", "\x47", foreign_kind::none},
      {"a sync byte, then records", '\x47' + make_record(0, 0).substr(1) + make_record(1, k_second),
       foreign_kind::none},
      {"seven packets", ts_packets(7), foreign_kind::none},
      {"seven packets, then fill", ts_packets(7) + std::string(400, '\x10'), foreign_kind::none},
      {"eighth sync byte wrong", eighth_wrong, foreign_kind::none},
      {"packets of 187 bytes", std::string(ts_packets(8)).erase(187, 1), foreign_kind::none},
      {"cut inside a packet, eight packets left", ts_packets(9).substr(100), foreign_kind::none},
      {"cut just after a sync byte, nine packets but for the last sync byte",
       ts_packets(10).substr(1, 187 + 8 * 188), foreign_kind::none},
      {"seven m2ts packets", m2ts_packets(7), foreign_kind::none},
      {"m2ts packets of 191 bytes",
       [] {
         std::string bytes = m2ts_packets(8);
         // Going from the last packet to the first keeps the offsets still to be erased valid. The
         // sync bytes end up 191 bytes apart.
         for (std::size_t k = 7; k > 0; --k) bytes.erase(k * 192 - 1, 1);
         return bytes;
       }(),
       foreign_kind::none},
      {"m2ts with 0x47 every 32 bytes from its first sync byte on",
       with_sync_bytes_32_apart(m2ts_packets(8)), foreign_kind::none},
      {"pack header alone", k_mpeg2_pack, foreign_kind::none},
      {"MPEG-2 marker bit clear", marker2 + k_system_header, foreign_kind::none},
      {"MPEG-2 mux rate marker clear", mux2 + k_system_header, foreign_kind::none},
      {"MPEG-1 marker bit clear", marker1 + k_system_header, foreign_kind::none},
      {"neither MPEG-1 nor MPEG-2",
       byte_string({0x00, 0x00, 0x01, 0xBA, 0x84}) + k_mpeg2_pack.substr(5) + k_system_header,
       foreign_kind::none},
      {"stuffing that is not 0xFF", stuffed + std::string(1, '\0') + k_system_header,
       foreign_kind::none},
      {"no start code after the pack", k_mpeg2_pack + byte_string({0x00, 0x00, 0x02, 0xBB}),
       foreign_kind::none},
      {"a slice start code after the pack", k_mpeg2_pack + byte_string({0x00, 0x00, 0x01, 0x01}),
       foreign_kind::none},
      {"ftyp with an unprintable brand",
       byte_string({0x00, 0x00, 0x00, 0x18}) + "ftyp" + byte_string({0x69, 0x73, 0x00, 0x6D}),
       foreign_kind::none},
      {"ftyp with a brand of DEL",
       byte_string({0x00, 0x00, 0x00, 0x18}) + "ftyp" + byte_string({0x7F, 0x73, 0x6F, 0x6D}),
       foreign_kind::none},
      {"ftyp cut inside its brand", byte_string({0x00, 0x00, 0x00, 0x18}) + "ftypiso",
       foreign_kind::none},
      {"ftyp at the start", "ftypisom" + std::string(8, '\0'), foreign_kind::none},
      {"EBML magic alone", byte_string({0x1A, 0x45, 0xDF, 0xA3}), foreign_kind::none},
      {"EBML header of another document type", ebml_header("mkvx"), foreign_kind::none},
      {"EBML header of unknown size", big_size, foreign_kind::none},
      {"EBML header with a five-byte child ID", long_id, foreign_kind::none},
      {"EBML header cut short", ebml_header("matroska").substr(0, 30), foreign_kind::none},
      {"snapshot of another version", byte_string({0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x20}),
       foreign_kind::none},
      {"snapshot of another struct size",
       byte_string({0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x21}), foreign_kind::none},
      {"snapshot fields little-endian",
       byte_string({0x01, 0x00, 0x03, 0x00, 0x20, 0x00, 0x00, 0x00}), foreign_kind::none},
      {"snapshot header cut short", k_snapshot_header.substr(0, 7), foreign_kind::none},
      {"an index", make_record(0, 0) + make_record(1, k_second) + make_record(0, 2 * k_second),
       foreign_kind::none},
      {"records filled with sync bytes", sync_filled, foreign_kind::none},
  };
  for (const recognition_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(recognise_foreign_file(bytes_of(c.head)), c.kind);
  }
}

// An index that holds 0x47 in one column of every record, or in two, is an
// index: a sync byte 192 bytes apart is in column 4 of every sixth record,
// and none of the transport stream's rules is met by two columns.
TEST(RecogniseForeignFile, IndexesWithSyncBytesInOneOrTwoColumnsAreAnIndex) {
  std::mt19937 random(20270101);
  std::string index;
  // 60 records are 1920 bytes, more than the 1692 looked at, so the whole head is made of records.
  for (std::uint64_t i = 0; i < 60; ++i) {
    index += make_record(static_cast<std::uint8_t>(random()), i * k_second / 25,
                         static_cast<std::uint8_t>(random()));
    for (std::size_t at = index.size() - 32; at < index.size(); ++at) {
      // Column 1 and columns 16 to 23 keep what make_record wrote, which leaves the time stamps in
      // order; the rest of the record becomes random.
      if (at % 32 != 1 && (at % 32 < 16 || at % 32 > 23)) index[at] = static_cast<char>(random());
    }
  }
  // The index must pass before any column is planted, or a later failure would say nothing about
  // the columns.
  ASSERT_EQ(recognise_foreign_file(bytes_of(index)), foreign_kind::none);
  auto with_columns = [&](std::size_t a, std::size_t b) {
    std::string bytes = index;
    // The change is made to a copy, so no pair of columns leaves traces in the next. With a equal
    // to b a single column is planted.
    for (std::size_t at = 0; at < bytes.size(); at += 32) bytes[at + a] = bytes[at + b] = '\x47';
    return bytes;
  };
  for (std::size_t a = 0; a < 32; ++a) {
    SCOPED_TRACE(a);
    EXPECT_EQ(recognise_foreign_file(bytes_of(with_columns(a, a))), foreign_kind::none);
    // Order within a pair does not matter, so b starts above a: 32 single columns and 496 pairs.
    // Packets from offset 0 pass through columns 0, 28, 24, 20, 16, 12, 8 and 4, of which two
    // planted columns cover at most two.
    for (std::size_t b = a + 1; b < 32; ++b) {
      SCOPED_TRACE(b);
      EXPECT_EQ(recognise_foreign_file(bytes_of(with_columns(a, b))), foreign_kind::none);
    }
  }
}

TEST(RecogniseForeignFile, RandomIndexBytesAreAnIndex) {
  std::mt19937 random(20261225);
  std::vector<std::uint8_t> head(k_foreign_head_size);
  for (int round = 0; round < 20000; ++round) {
    for (std::uint8_t& byte : head) byte = static_cast<std::uint8_t>(random());
    // The time stamps rise, as an index's do.
    for (std::size_t at = 0; at < head.size(); at += 32) head[at + 16] = 0;
    // Stops at the first failure; the round printed, with the fixed seed, finds the same head
    // again.
    ASSERT_EQ(recognise_foreign_file(head), foreign_kind::none) << round;
  }
}

TEST(RecogniseForeignFile, LooksOnlyAtTheFirstBytes) {
  const std::string ts = ts_packets(8);
  // Bytes beyond the head change nothing either way.
  EXPECT_EQ(recognise_foreign_file(bytes_of(ts + std::string(5000, '\x47'))),
            foreign_kind::mpeg_transport_stream);
  // The packets start at offset 1692, the first byte that is not looked at.
  std::string late = std::string(k_foreign_head_size, '\x10') + ts_packets(8);
  EXPECT_EQ(recognise_foreign_file(bytes_of(late)), foreign_kind::none);
}

TEST(ForeignKindName, EveryKindHasItsName) {
  // none has no name, so callers must test for nullptr before printing. The others are compared as
  // text, not as pointers.
  EXPECT_EQ(foreign_kind_name(foreign_kind::none), nullptr);
  EXPECT_STREQ(foreign_kind_name(foreign_kind::mpeg_transport_stream), "an MPEG transport stream");
  EXPECT_STREQ(foreign_kind_name(foreign_kind::mpeg_program_stream), "an MPEG program stream");
  EXPECT_STREQ(foreign_kind_name(foreign_kind::mp4), "an MP4/QuickTime file");
  EXPECT_STREQ(foreign_kind_name(foreign_kind::matroska), "a Matroska/WebM file");
  EXPECT_STREQ(foreign_kind_name(foreign_kind::guide_snapshot), "a guide snapshot");
}

}  // namespace

}  // namespace commercial
