#pragma once
// index_record: the 32-byte record of a recording's index file, and its
// big-endian codec. Every field is carried as it lies in the file; only
// flag_byte is ever changed by the marking pass.

#include <cstddef>
#include <cstdint>

#include "common/be_cursor.h"

namespace commercial {

inline constexpr std::size_t k_index_record_size = 32;
inline constexpr std::size_t k_index_flag_offset = 1;
inline constexpr std::size_t k_index_timestamp_offset = 16;

// Layout, 32 bytes, big-endian, nothing between the fields:
//   0  1  unknown_0      carried through
//   1  1  flag_byte      commercial flag bits (0x01: inside a break)
//   2  2  unknown_2      carried through
//   4  1  unknown_4      carried through
//   5  1  unknown_5      carried through
//   6  2  unknown_6      carried through
//   8  4  unknown_8      carried through
//  12  4  unknown_12     carried through
//  16  8  timestamp      nanoseconds; only differences are used
//  24  8  unknown_24     carried through
struct index_record {
  std::uint8_t unknown_0 = 0;
  std::uint8_t flag_byte = 0;
  std::uint16_t unknown_2 = 0;
  std::uint8_t unknown_4 = 0;
  std::uint8_t unknown_5 = 0;
  std::uint16_t unknown_6 = 0;
  std::uint32_t unknown_8 = 0;
  std::uint32_t unknown_12 = 0;
  std::uint64_t timestamp = 0;
  std::uint64_t unknown_24 = 0;
};

// Decodes one record at the cursor. Returns 1 and leaves the cursor 32 bytes
// further on when a whole record remains; returns 0 otherwise, leaving the
// record and the cursor as they were. Inline: the marking pass calls it for
// every record.
inline int read_index_record(orvane::be_cursor& cursor, index_record& record) {
  if (!cursor.has(k_index_record_size)) return 0;
  index_record r;
  r.unknown_0 = get_u8(cursor);
  r.flag_byte = get_u8(cursor);
  r.unknown_2 = get_u16(cursor);
  r.unknown_4 = get_u8(cursor);
  r.unknown_5 = get_u8(cursor);
  r.unknown_6 = get_u16(cursor);
  r.unknown_8 = get_u32(cursor);
  r.unknown_12 = get_u32(cursor);
  r.timestamp = get_u64(cursor);
  r.unknown_24 = get_u64(cursor);
  record = r;
  return 1;
}

// Encodes the record at the cursor. Returns 1 and moves the cursor by 32
// bytes when 32 bytes of room remain; returns 0 and writes nothing otherwise.
inline int write_index_record(orvane::be_out_cursor& cursor, const index_record& record) {
  if (!cursor.has(k_index_record_size)) return 0;
  put_u8(cursor, record.unknown_0);
  put_u8(cursor, record.flag_byte);
  put_u16(cursor, record.unknown_2);
  put_u8(cursor, record.unknown_4);
  put_u8(cursor, record.unknown_5);
  put_u16(cursor, record.unknown_6);
  put_u32(cursor, record.unknown_8);
  put_u32(cursor, record.unknown_12);
  put_u64(cursor, record.timestamp);
  put_u64(cursor, record.unknown_24);
  return 1;
}

}  // namespace commercial
