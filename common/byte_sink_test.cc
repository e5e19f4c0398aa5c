/*
 * Checks that memory_sink appends text and raw bytes in call order.
 */
#include "common/byte_sink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(ByteSink, MemorySinkKeepsEveryByteInOrder) {
  orvane::memory_sink sink;
  const std::uint8_t record[] = {0x00, 0xFF, 0x0A};
  EXPECT_EQ(sink.write(std::string_view("ab")), 0);
  EXPECT_EQ(sink.write(std::span<const std::uint8_t>(record)), 0);
  // The explicit length keeps the NUL from ending the text.
  EXPECT_EQ(sink.bytes(), std::string("ab\x00\xFF\n", 5));
}

}  // namespace
