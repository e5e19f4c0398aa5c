/*
 * Runs the record codec in both directions: bytes are decoded through a be_cursor, compared field
 * by field, encoded again through a be_out_cursor and held against the input. Refusals are checked
 * too, where fewer than 32 bytes remain and both functions must return 0 without moving their
 * cursor. The tests build their own buffers, so they share no state and can run in any order.
 */
#include "commercial/core/index_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace commercial {

namespace {

// Byte i holds the value i, so a decoded field spells out its own offsets: the four bytes from
// offset 8 must read 0x08090A0B, and a shifted or byte-swapped field shows at once.
std::array<std::uint8_t, 32> counting_bytes() {
  std::array<std::uint8_t, 32> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

TEST(IndexRecord, CountingBytesDecodeFieldByFieldHighByteFirst) {
  const auto bytes = counting_bytes();
  orvane::be_cursor in(bytes.data(), bytes.size());
  index_record record;
  ASSERT_EQ(read_index_record(in, record), 1);
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(record.unknown_0, 0x00u);
  EXPECT_EQ(record.flag_byte, 0x01u);
  EXPECT_EQ(record.unknown_2, 0x0203u);
  EXPECT_EQ(record.unknown_4, 0x04u);
  EXPECT_EQ(record.unknown_5, 0x05u);
  EXPECT_EQ(record.unknown_6, 0x0607u);
  EXPECT_EQ(record.unknown_8, 0x08090A0Bu);
  EXPECT_EQ(record.unknown_12, 0x0C0D0E0Fu);
  EXPECT_EQ(record.timestamp, 0x1011121314151617ull);
  EXPECT_EQ(record.unknown_24, 0x18191A1B1C1D1E1Full);

  std::array<std::uint8_t, 32> out{};
  orvane::be_out_cursor put(out.data(), out.size());
  ASSERT_EQ(write_index_record(put, record), 1);
  EXPECT_EQ(put.remaining(), 0u);
  EXPECT_EQ(out, bytes);
}

TEST(IndexRecord, AllZeroAndAllOnesSurviveUnchanged) {
  // 0x80 sets the top bit alone, which would expose a sign extension when bytes are joined into
  // wider fields.
  for (const std::uint8_t fill : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x80}}) {
    SCOPED_TRACE(static_cast<int>(fill));
    std::array<std::uint8_t, 32> bytes{};
    bytes.fill(fill);
    orvane::be_cursor in(bytes.data(), bytes.size());
    index_record record;
    ASSERT_EQ(read_index_record(in, record), 1);
    std::array<std::uint8_t, 32> out{};
    orvane::be_out_cursor put(out.data(), out.size());
    ASSERT_EQ(write_index_record(put, record), 1);
    EXPECT_EQ(out, bytes);
  }
}

TEST(IndexRecord, ShortInputLeavesRecordAndCursorAsTheyWere) {
  const auto bytes = counting_bytes();
  for (std::size_t size = 0; size < 32; ++size) {
    SCOPED_TRACE(size);
    orvane::be_cursor in(bytes.data(), size);
    index_record record;
    // Values other than the defaults, so that resetting the record would show as well as decoding
    // part of it.
    record.timestamp = 77;
    record.flag_byte = 9;
    EXPECT_EQ(read_index_record(in, record), 0);
    EXPECT_EQ(in.remaining(), size);
    EXPECT_EQ(record.timestamp, 77u);
    EXPECT_EQ(record.flag_byte, 9u);
  }
}

TEST(IndexRecord, ShortRoomWritesNothing) {
  index_record record;
  record.unknown_0 = 0xAA;
  // One byte short of a record; a put made before the room check would leave 0xAA in out[0].
  std::array<std::uint8_t, 31> out{};
  orvane::be_out_cursor put(out.data(), out.size());
  EXPECT_EQ(write_index_record(put, record), 0);
  EXPECT_EQ(put.remaining(), 31u);
  EXPECT_EQ(out[0], 0u);
}

TEST(IndexRecord, ConsecutiveRecordsAreReadOneAfterAnother) {
  std::array<std::uint8_t, 96> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  orvane::be_cursor in(bytes.data(), bytes.size());
  index_record record;
  int count = 0;
  while (read_index_record(in, record) == 1) {
    EXPECT_EQ(record.unknown_0, 32 * count);
    ++count;
  }
  EXPECT_EQ(count, 3);
}

}  // namespace

}  // namespace commercial
