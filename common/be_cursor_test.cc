/*
 * Runs the reading and writing cursors over small buffers and compares the values as well as where
 * the cursor stops. The calls of a test share a cursor in sequence, so a wrong step in an early
 * call shows in the later values. The get and put functions are called without their namespace:
 * argument-dependent lookup finds them through the cursor argument.
 */
#include "common/be_cursor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

TEST(BeCursor, ReadsEachWidthHighByteFirst) {
  const std::vector<std::uint8_t> bytes = {0x12, 0x34, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00,
                                           0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF};
  orvane::be_cursor c(bytes);
  EXPECT_EQ(get_u16(c), 0x1234u);
  EXPECT_EQ(c.remaining(), bytes.size() - 2);
  EXPECT_EQ(get_u32(c), 0x00030001u);
  // The bytes are 00 00 00 01 00 00 00 00, so the 1 lands in bit 32, out of reach of 32-bit
  // arithmetic.
  EXPECT_EQ(get_u64(c), 4294967296u);
  EXPECT_EQ(get_u8(c), 255u);
  EXPECT_EQ(c.remaining(), 0u);
}

TEST(BeCursor, ValuesAreNeverSignExtended) {
  const std::vector<std::uint8_t> bytes(8, 0xFF);
  orvane::be_cursor c(bytes);
  EXPECT_EQ(get_u16(c), 0xFFFFu);
  EXPECT_EQ(get_u8(c), 255u);
  orvane::be_cursor d(bytes);
  EXPECT_EQ(get_u64(d), 0xFFFFFFFFFFFFFFFFull);
  const std::vector<std::uint8_t> fe = {0xFF, 0xFE};
  orvane::be_cursor e(fe);
  EXPECT_EQ(get_u16(e), 65534u);
}

TEST(BeCursor, PutWritesHighByteFirstAndIgnoresHighBits) {
  std::array<std::uint8_t, 14> out{};
  orvane::be_out_cursor c(out);
  put_u32(c, 0x12345678u);
  put_u64(c, 0x0102030405060708ull);
  // The value needs 17 bits; its low 16 are 0x2345, so the last two bytes are 0x23 and 0x45.
  put_u16(c, 0x12345u);
  EXPECT_EQ(c.remaining(), 0u);
  const std::array<std::uint8_t, 14> expected = {0x12, 0x34, 0x56, 0x78, 1, 2,    3,
                                                 4,    5,    6,    7,    8, 0x23, 0x45};
  EXPECT_EQ(out, expected);
}

TEST(BeCursor, PutThenGetRoundTripsEveryWidth) {
  std::array<std::uint8_t, 15> out{};
  orvane::be_out_cursor w(out);
  put_u8(w, 0xA5);
  put_u16(w, 0xBEEF);
  put_u32(w, 0xDEADBEEFu);
  put_u64(w, 0x8000000000000001ull);
  orvane::be_cursor r(out);
  EXPECT_EQ(get_u8(r), 0xA5u);
  EXPECT_EQ(get_u16(r), 0xBEEFu);
  EXPECT_EQ(get_u32(r), 0xDEADBEEFu);
  EXPECT_EQ(get_u64(r), 0x8000000000000001ull);
  // Both cursors have moved 1 + 2 + 4 + 8 = 15 bytes.
  EXPECT_EQ(r.pos - out.data(), w.pos - out.data());
}

TEST(BeCursor, GetBytesCopiesRawBytesIncludingNul) {
  const std::vector<std::uint8_t> bytes = {0x41, 0x42, 0x00, 0x43};
  orvane::be_cursor c(bytes);
  std::array<std::uint8_t, 4> dest{};
  get_bytes(c, dest.data(), 4);
  EXPECT_EQ(dest, (std::array<std::uint8_t, 4>{0x41, 0x42, 0x00, 0x43}));
  EXPECT_EQ(c.remaining(), 0u);
}

TEST(BeCursor, ReadsPastTheEndYieldZerosAndStayAtTheEnd) {
  const std::vector<std::uint8_t> bytes = {0x12, 0x34, 0x56};
  orvane::be_cursor c(bytes);
  EXPECT_FALSE(c.has(4));
  EXPECT_EQ(get_u32(c), 0x12345600u);
  EXPECT_EQ(c.pos, c.end);
  EXPECT_EQ(get_u64(c), 0u);
  // Filled with 9 so that the zeros found below must come from get_bytes.
  std::array<std::uint8_t, 3> dest = {9, 9, 9};
  get_bytes(c, dest.data(), dest.size());
  EXPECT_EQ(dest, (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(c.pos, c.end);
}

// Every width cut at every length: the bytes present, high first, then a
// zero for each missing one, and the cursor past them; a whole value read
// just before the end reads the same as one with bytes after it.
TEST(BeCursor, EveryWidthCutAtEveryLengthReadsTheBytesPresentThenZeros) {
  // The 0xFF follows the widest value and must never show up in one.
  const std::vector<std::uint8_t> bytes = {0x81, 0x42, 0x23, 0x14, 0x95, 0x66, 0x37, 0x08, 0xFF};
  const std::uint64_t whole = 0x8142231495663708ull;
  for (const std::size_t width : {std::size_t{2}, std::size_t{4}, std::size_t{8}}) {
    for (std::size_t size = 0; size <= width + 1; ++size) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", bytes " << size);
      const std::size_t present = size < width ? size : width;
      const std::uint64_t high = whole >> (64 - 8 * width);
      // Shifting right and back clears the missing bytes: width 4 with 3 bytes gives 0x81422314,
      // then 0x81422300. Zero present bytes are handled apart, as width 8 would shift by 64, which
      // is undefined.
      const std::uint64_t expected =
          present == 0 ? 0 : high >> (8 * (width - present)) << (8 * (width - present));
      orvane::be_cursor c(bytes.data(), size);
      const std::uint64_t value = width == 2 ? get_u16(c) : width == 4 ? get_u32(c) : get_u64(c);
      EXPECT_EQ(value, expected);
      EXPECT_EQ(c.remaining(), size - present);
    }
  }
}

TEST(BeCursor, WritesPastTheEndAreDropped) {
  std::array<std::uint8_t, 4> out{};
  // The cursor ends one byte before the array does, so a write past its end would change out[3].
  orvane::be_out_cursor c(out.data(), 3);
  put_u32(c, 0x11223344u);
  EXPECT_EQ(out, (std::array<std::uint8_t, 4>{0x11, 0x22, 0x33, 0x00}));
  EXPECT_EQ(c.remaining(), 0u);
}

}  // namespace
