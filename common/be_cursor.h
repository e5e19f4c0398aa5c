#pragma once
// Big-endian cursor: the one place that knows the recorder's byte order.
// Values are assembled and taken apart byte by byte with shifts, so the
// result is the same on hosts of either byte order and needs no alignment.
//
// A cursor carries the end of its buffer. A record parser asks has(size)
// once before reading its record; the operations themselves never touch a
// byte outside [pos, end): a read past the end yields zero for each missing
// byte and leaves the cursor at the end, a write past the end is dropped.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace orvane {

// Reading cursor over caller-owned bytes. Owns nothing; copy freely.
struct be_cursor {
  const std::uint8_t* pos = nullptr;
  const std::uint8_t* end = nullptr;

  be_cursor() = default;
  be_cursor(const std::uint8_t* data, std::size_t size) : pos(data), end(data + size) {}
  explicit be_cursor(std::span<const std::uint8_t> bytes)
      : pos(bytes.data()), end(bytes.data() + bytes.size()) {}

  std::size_t remaining() const { return static_cast<std::size_t>(end - pos); }
  bool has(std::size_t count) const { return remaining() >= count; }
};

// Writing cursor over caller-owned bytes. Owns nothing; copy freely.
struct be_out_cursor {
  std::uint8_t* pos = nullptr;
  std::uint8_t* end = nullptr;

  be_out_cursor() = default;
  be_out_cursor(std::uint8_t* data, std::size_t size) : pos(data), end(data + size) {}
  explicit be_out_cursor(std::span<std::uint8_t> bytes)
      : pos(bytes.data()), end(bytes.data() + bytes.size()) {}

  std::size_t remaining() const { return static_cast<std::size_t>(end - pos); }
  bool has(std::size_t count) const { return remaining() >= count; }
};

inline std::uint8_t get_u8(be_cursor& c) {
  if (c.pos == c.end) return 0;
  return *c.pos++;
}

// A value of count bytes (at most 8), high first, where fewer remain: the
// bytes present, then a zero for each missing one.
inline std::uint64_t get_cut(be_cursor& c, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = value << 8 | get_u8(c);
  return value;
}

// Each wider read tests once whether all its bytes remain and then takes
// them in one expression, which compilers turn into a single load; only a
// read that runs past the end goes byte by byte.
inline std::uint16_t get_u16(be_cursor& c) {
  if (!c.has(2)) return static_cast<std::uint16_t>(get_cut(c, 2));
  const std::uint8_t* const p = c.pos;
  c.pos += 2;
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

inline std::uint32_t get_u32(be_cursor& c) {
  if (!c.has(4)) return static_cast<std::uint32_t>(get_cut(c, 4));
  const std::uint8_t* const p = c.pos;
  c.pos += 4;
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
         std::uint32_t{p[3]};
}

inline std::uint64_t get_u64(be_cursor& c) {
  if (!c.has(8)) return get_cut(c, 8);
  const std::uint8_t* const p = c.pos;
  c.pos += 8;
  return std::uint64_t{p[0]} << 56 | std::uint64_t{p[1]} << 48 | std::uint64_t{p[2]} << 40 |
         std::uint64_t{p[3]} << 32 | std::uint64_t{p[4]} << 24 | std::uint64_t{p[5]} << 16 |
         std::uint64_t{p[6]} << 8 | std::uint64_t{p[7]};
}

// Copies count bytes unchanged (no swapping, no terminator added).
inline void get_bytes(be_cursor& c, void* destination, std::size_t count) {
  const std::size_t available = count < c.remaining() ? count : c.remaining();
  if (available != 0) std::memcpy(destination, c.pos, available);
  if (available < count)
    std::memset(static_cast<std::uint8_t*>(destination) + available, 0, count - available);
  c.pos += available;
}

inline void put_u8(be_out_cursor& c, std::uint8_t value) {
  if (c.pos == c.end) return;
  *c.pos++ = value;
}

// Writes the low 16 bits of value; higher bits are ignored.
inline void put_u16(be_out_cursor& c, std::uint32_t value) {
  put_u8(c, static_cast<std::uint8_t>(value >> 8));
  put_u8(c, static_cast<std::uint8_t>(value));
}

inline void put_u32(be_out_cursor& c, std::uint32_t value) {
  put_u16(c, value >> 16);
  put_u16(c, value & 0xFFFFu);
}

inline void put_u64(be_out_cursor& c, std::uint64_t value) {
  put_u32(c, static_cast<std::uint32_t>(value >> 32));
  put_u32(c, static_cast<std::uint32_t>(value));
}

inline void put_bytes(be_out_cursor& c, const void* source, std::size_t count) {
  const std::size_t available = count < c.remaining() ? count : c.remaining();
  if (available != 0) std::memcpy(c.pos, source, available);
  c.pos += available;
}

}  // namespace orvane
