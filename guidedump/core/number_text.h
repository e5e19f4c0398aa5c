#pragma once
// Numbers and short texts as the writers print them, without printf:
// decimal digits two at a time and hexadecimal digits a byte at a time, from
// tables built at compile time, written straight into reserved room.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace guidedump::number_text {

struct digit_tables {
  char decimal[200] = {};  // "00" to "99"
  char hex[512] = {};      // "00" to "ff"
  constexpr digit_tables() {
    constexpr char k_hex[] = "0123456789abcdef";
    for (int i = 0; i < 100; ++i) {
      decimal[2 * i] = static_cast<char>('0' + i / 10);
      decimal[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    for (int i = 0; i < 256; ++i) {
      hex[2 * i] = k_hex[i >> 4];
      hex[2 * i + 1] = k_hex[i & 0xF];
    }
  }
};
inline constexpr digit_tables k_digits{};

// Thirty-two spaces, for indents and padding copied as fixed-size runs.
inline constexpr char k_spaces[] = "                                ";

// Writes value's decimal digits so that they end just before end; returns
// the position of the first digit.
template <typename Unsigned>
inline char* decimal_before(char* end, Unsigned value) {
  while (value >= 100) {
    const auto pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    end -= 2;
    std::memcpy(end, k_digits.decimal + pair, 2);
  }
  if (value >= 10) {
    end -= 2;
    std::memcpy(end, k_digits.decimal + static_cast<std::size_t>(value) * 2, 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

// The number of decimal digits of value.
inline std::size_t decimal_digits(std::uint64_t value) {
  std::size_t n = 1;
  for (;;) {
    if (value < 10) return n;
    if (value < 100) return n + 1;
    if (value < 1000) return n + 2;
    if (value < 10000) return n + 3;
    value /= 10000;
    n += 4;
  }
}

// The decimal value with no padding; returns the end.
inline char* put_decimal(char* p, std::uint64_t value) {
  char* const end = p + decimal_digits(value);
  if (value <= 0xFFFFFFFFu) {
    decimal_before(end, static_cast<std::uint32_t>(value));
  } else {
    decimal_before(end, value);
  }
  return end;
}

// Exactly width lower-case hexadecimal digits of value's low bits.
inline char* put_hex_fixed(char* p, std::uint64_t value, std::size_t width) {
  std::size_t i = width;
  for (; i >= 2; i -= 2) {
    std::memcpy(p + i - 2, k_digits.hex + static_cast<std::size_t>(value & 0xFF) * 2, 2);
    value >>= 8;
  }
  if (i == 1) p[0] = k_digits.hex[static_cast<std::size_t>(value & 0xF) * 2 + 1];
  return p + width;
}

// Lower-case hexadecimal digits, at least min_width of them.
inline char* put_hex(char* p, std::uint64_t value, std::size_t min_width) {
  std::size_t width = 1;
  for (std::uint64_t rest = value >> 4; rest != 0; rest >>= 4) ++width;
  return put_hex_fixed(p, value, width > min_width ? width : min_width);
}

// Copies size bytes, at most 32, as two overlapping fixed-size moves: for
// the short names and labels of the hot path a library call costs more.
inline char* put_short(char* p, const char* text, std::size_t size) {
  if (size >= 16) {
    std::memcpy(p, text, 16);
    std::memcpy(p + size - 16, text + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(p, text, 8);
    std::memcpy(p + size - 8, text + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(p, text, 4);
    std::memcpy(p + size - 4, text + size - 4, 4);
  } else if (size > 0) {
    p[0] = text[0];
    p[size / 2] = text[size / 2];
    p[size - 1] = text[size - 1];
  }
  return p + size;
}

// The length of a text up to its first NUL byte, or size when it holds
// none: short fields are scanned eight bytes at a time here, longer ones
// from then on by the library.
inline std::size_t text_size(const char* text, std::size_t size) {
  constexpr std::uint64_t k_ones = 0x0101010101010101u;
  constexpr std::uint64_t k_highs = 0x8080808080808080u;
  constexpr std::size_t k_scanned = 64;
  std::size_t i = 0;
  for (; i + 8 <= size && i < k_scanned; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + i, 8);
    if (((word - k_ones) & ~word & k_highs) != 0) break;  // a NUL among these eight
  }
  if (i >= k_scanned) {
    const void* nul = std::memchr(text + i, 0, size - i);
    return nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : size;
  }
  for (; i < size; ++i) {
    if (text[i] == '\0') return i;
  }
  return size;
}

// The offset of the first byte of a word read from memory whose high bit is
// set in flags, when that first one is exact and later ones may be wrong
// (as borrows and carries leave them); on a big-endian machine the word's
// low end is its last byte, so there the caller looks byte by byte.
inline bool first_flagged(std::uint64_t flags, std::size_t& offset) {
  if constexpr (std::endian::native == std::endian::little) {
    offset = static_cast<std::size_t>(std::countr_zero(flags)) / 8;
    return true;
  } else {
    return false;
  }
}

// Copies a text up to its first NUL byte, or size bytes, to out, which has
// room for size rounded up to eight; returns the bytes copied.
inline std::size_t copy_text(char* out, const char* text, std::size_t size) {
  constexpr std::uint64_t k_ones = 0x0101010101010101u;
  constexpr std::uint64_t k_highs = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + i, 8);
    std::memcpy(out + i, &word, 8);
    const std::uint64_t nul = (word - k_ones) & ~word & k_highs;
    if (nul != 0) {
      std::size_t offset;
      if (first_flagged(nul, offset)) return i + offset;
      break;
    }
  }
  for (; i < size && text[i] != '\0'; ++i) out[i] = text[i];
  return i;
}

}  // namespace guidedump::number_text
