// foreign_file: the signatures of the files that are plainly not an index.
#include "commercial/core/foreign_file.h"

#include <string_view>

#include "commercial/core/index_record.h"
#include "common/be_cursor.h"

namespace commercial {

namespace {

using bytes = std::span<const std::uint8_t>;

// MPEG transport stream: packets of 188 bytes, each beginning with the sync
// byte 0x47. From the file's start, eight of them in a row; cut inside a
// packet, the next nine, from the first sync byte on (offset 1 to 187).
// Neither is matched by an index that holds 0x47 in a few columns of every
// record: 188 is 28 modulo 32, so eight packets in a row fall into eight
// different columns of the 32-byte records.
constexpr std::size_t k_ts_packet_size = 188;
constexpr std::size_t k_ts_packets = 8;
constexpr std::size_t k_ts_packets_cut = 9;
constexpr std::uint8_t k_ts_sync_byte = 0x47;

// True when the sync byte stands at first + step * k for k = 0 to count - 1.
bool has_sync_bytes(bytes head, std::size_t first, std::size_t step, std::size_t count) {
  if (head.size() < first + (count - 1) * step + 1) return false;
  for (std::size_t k = 0; k < count; ++k) {
    if (head[first + k * step] != k_ts_sync_byte) return false;
  }
  return true;
}

bool is_transport_stream(bytes head) {
  if (has_sync_bytes(head, 0, k_ts_packet_size, k_ts_packets)) return true;
  for (std::size_t offset = 1; offset < k_ts_packet_size; ++offset) {
    if (has_sync_bytes(head, offset, k_ts_packet_size, k_ts_packets_cut)) return true;
  }
  return false;
}

// BDAV MPEG-2 transport stream (m2ts): packets of 192 bytes, a 4-byte
// arrival time stamp, then a 188-byte packet with its sync byte; eight of
// them in a row. 192 is six records of 32 bytes, so an index whose column 4
// holds 0x47 in every record shows the same eight sync bytes: the file is
// an m2ts only when column 4 of the records in between does not hold 0x47
// throughout as well.
constexpr std::size_t k_m2ts_packet_size = 192;
constexpr std::size_t k_m2ts_sync_offset = 4;
constexpr std::size_t k_m2ts_packets = 8;

bool is_m2ts(bytes head) {
  if (!has_sync_bytes(head, k_m2ts_sync_offset, k_m2ts_packet_size, k_m2ts_packets)) return false;
  constexpr std::size_t k_records = (k_m2ts_packets - 1) * k_m2ts_packet_size / k_index_record_size;
  for (std::size_t j = 1; j < k_records; ++j) {
    if (head[k_m2ts_sync_offset + j * k_index_record_size] != k_ts_sync_byte) return true;
  }
  return false;
}

// A start code of a program stream's system layer at offset at: the prefix
// 00 00 01 and a stream id from 0xB9 (end code, pack, system header, the
// streams) on.
bool is_system_start_code(bytes head, std::size_t at) {
  return head.size() >= at + 4 && head[at] == 0x00 && head[at + 1] == 0x00 &&
         head[at + 2] == 0x01 && head[at + 3] >= 0xB9;
}

// MPEG program stream: a pack header, 00 00 01 BA, with the marker bits of
// its MPEG-2 or MPEG-1 form set, and the next start code right after it.
// MPEG-2, 14 bytes and 0 to 7 stuffing bytes of 0xFF:
//   4  6  '01', SCR[32..30], marker, SCR[29..15], marker, SCR[14..0],
//         marker, SCR extension (9 bits), marker
//  10  3  program_mux_rate (22 bits), marker, marker
//  13  1  reserved (5 bits), pack_stuffing_length (3 bits)
// MPEG-1, 12 bytes:
//   4  5  '0010', SCR[32..30], marker, SCR[29..15], marker, SCR[14..0], marker
//   9  3  marker, mux_rate (22 bits), marker
bool is_program_stream(bytes head) {
  if (head.size() < 12 || head[0] != 0x00 || head[1] != 0x00 || head[2] != 0x01 || head[3] != 0xBA)
    return false;
  if ((head[4] & 0xC0) == 0x40) {
    if (head.size() < 14) return false;
    const bool markers = (head[4] & 0x04) != 0 && (head[6] & 0x04) != 0 && (head[8] & 0x04) != 0 &&
                         (head[9] & 0x01) != 0 && (head[12] & 0x03) == 0x03;
    if (!markers) return false;
    const std::size_t stuffing = head[13] & 0x07;
    for (std::size_t i = 14; i < 14 + stuffing; ++i) {
      if (i >= head.size() || head[i] != 0xFF) return false;
    }
    return is_system_start_code(head, 14 + stuffing);
  }
  if ((head[4] & 0xF0) == 0x20) {
    const bool markers = (head[4] & 0x01) != 0 && (head[6] & 0x01) != 0 && (head[8] & 0x01) != 0 &&
                         (head[9] & 0x80) != 0 && (head[11] & 0x01) != 0;
    return markers && is_system_start_code(head, 12);
  }
  return false;
}

// MP4 or QuickTime: the first box is the file type box.
//   0  4  box size
//   4  4  'ftyp'
//   8  4  major brand, four printable characters ("isom", "qt  ")
constexpr std::uint32_t k_ftyp = 0x66747970;

bool is_mp4(bytes head) {
  if (head.size() < 12) return false;
  orvane::be_cursor cursor(head.subspan(4));
  if (get_u32(cursor) != k_ftyp) return false;
  for (std::size_t i = 8; i < 12; ++i) {
    if (head[i] < 0x20 || head[i] > 0x7E) return false;
  }
  return true;
}

// An EBML variable-length integer: the leading zero bits of its first byte
// give its length, 1 to 8 bytes. An element ID keeps its length marker; a
// size drops it, and a size of all ones is unknown. Returns false when none
// fits in what remains.
bool get_vint(orvane::be_cursor& cursor, bool keep_marker, std::uint64_t& value) {
  if (!cursor.has(1) || *cursor.pos == 0) return false;
  const std::uint8_t first = *cursor.pos;
  std::size_t length = 1;
  while ((first & (0x80u >> (length - 1))) == 0) ++length;
  if (!cursor.has(length)) return false;
  const unsigned mask = keep_marker ? 0xFFu : 0xFFu >> length;
  std::uint64_t v = get_u8(cursor) & mask;
  std::uint64_t unknown = mask;
  for (std::size_t i = 1; i < length; ++i) {
    v = v << 8 | get_u8(cursor);
    unknown = unknown << 8 | 0xFF;
  }
  if (!keep_marker && v == unknown) return false;
  value = v;
  return true;
}

// Matroska or WebM: an EBML header element (ID 1A 45 DF A3, then its size),
// whose children, each an ID, a size and its data, fill it exactly, one of
// them the DocType (ID 42 82), "matroska" or "webm" (zero padding allowed).
constexpr std::uint64_t k_ebml_id = 0x1A45DFA3;
constexpr std::uint64_t k_doc_type_id = 0x4282;
constexpr std::size_t k_most_id_bytes = 4;

bool is_matroska(bytes head) {
  orvane::be_cursor cursor(head);
  std::uint64_t id = 0;
  std::uint64_t size = 0;
  if (!get_vint(cursor, true, id) || id != k_ebml_id || !get_vint(cursor, false, size) ||
      size > cursor.remaining()) {
    return false;
  }
  orvane::be_cursor body(cursor.pos, static_cast<std::size_t>(size));
  bool matroska = false;
  while (body.remaining() != 0) {
    const std::size_t before = body.remaining();
    if (!get_vint(body, true, id) || before - body.remaining() > k_most_id_bytes) return false;
    if (!get_vint(body, false, size) || size > body.remaining()) return false;
    std::string_view data(reinterpret_cast<const char*>(body.pos), static_cast<std::size_t>(size));
    if (id == k_doc_type_id) {
      while (!data.empty() && data.back() == '\0') data.remove_suffix(1);
      matroska = data == "matroska" || data == "webm";
    }
    body.pos += size;
  }
  return matroska;
}

// Guide snapshot: the guide header's first two fields.
//   0  4  version, 0x00030001
//   4  4  struct_size, 32
bool is_guide_snapshot(bytes head) {
  if (head.size() < 8) return false;
  orvane::be_cursor cursor(head);
  const std::uint32_t version = get_u32(cursor);
  const std::uint32_t struct_size = get_u32(cursor);
  return version == 0x00030001 && struct_size == 32;
}

}  // namespace

foreign_kind recognise_foreign_file(std::span<const std::uint8_t> head) {
  if (head.size() > k_foreign_head_size) head = head.first(k_foreign_head_size);
  if (is_guide_snapshot(head)) return foreign_kind::guide_snapshot;
  if (is_mp4(head)) return foreign_kind::mp4;
  if (is_matroska(head)) return foreign_kind::matroska;
  if (is_program_stream(head)) return foreign_kind::mpeg_program_stream;
  if (is_transport_stream(head) || is_m2ts(head)) return foreign_kind::mpeg_transport_stream;
  return foreign_kind::none;
}

const char* foreign_kind_name(foreign_kind kind) {
  switch (kind) {
    case foreign_kind::none:
      return nullptr;
    case foreign_kind::mpeg_transport_stream:
      return "an MPEG transport stream";
    case foreign_kind::mpeg_program_stream:
      return "an MPEG program stream";
    case foreign_kind::mp4:
      return "an MP4/QuickTime file";
    case foreign_kind::matroska:
      return "a Matroska/WebM file";
    case foreign_kind::guide_snapshot:
      return "a guide snapshot";
  }
  return nullptr;
}

}  // namespace commercial
