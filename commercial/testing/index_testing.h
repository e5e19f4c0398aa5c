#pragma once
// Test helpers for commercial: index records written out byte by byte, all
// the bytes of a file, and an exact check of the seconds between two time
// stamps. They stand apart from the program's own codec and arithmetic, so
// that a test compares the program with something of its own.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace commercial {

inline constexpr std::uint64_t k_second = 1000000000;

// A record whose bytes all hold fill, but for the flag byte (offset 1) and
// the big-endian time stamp (offsets 16 to 23).
inline std::string make_record(std::uint8_t flag, std::uint64_t timestamp,
                               std::uint8_t fill = 0x5A) {
  std::string bytes(32, static_cast<char>(fill));
  bytes[1] = static_cast<char>(flag);
  for (int i = 0; i < 8; ++i)
    bytes[16 + static_cast<std::size_t>(i)] = static_cast<char>(timestamp >> (56 - 8 * i));
  return bytes;
}

// All the bytes of the file fd, read from its start.
inline std::string contents(int fd) {
  std::string bytes;
  char buffer[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

// Exact check that seconds is the double nearest to magnitude * c, where c
// is the double nearest to 1e-9 (ties to even): writes c = m * 2^-82 and
// seconds = s * 2^e with integers, then compares the integers.
inline bool is_correctly_rounded(std::uint64_t magnitude, double seconds) {
  __extension__ typedef unsigned __int128 u128;
  const auto m = static_cast<std::uint64_t>(std::ldexp(1e-9, 82));
  int exponent = 0;
  const double fraction = std::frexp(seconds, &exponent);
  const auto s = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;                   // seconds = s * 2^exponent
  const int shift = exponent + 82;  // product / 2^82 vs s * 2^exponent
  // Outside 2 to 70 only for differences of a few nanoseconds or beyond 64
  // bits, which no caller checks; the shifts below stay within 128 bits.
  if (shift < 2 || shift > 70) return false;
  const u128 product = static_cast<u128>(magnitude) * m;
  const u128 candidate = static_cast<u128>(s) << shift;
  // Half the gap to the neighbour on the product's side; at a power of two
  // the gap below is half as wide.
  const bool below = product < candidate;
  const int half_shift = below && s == (std::uint64_t{1} << 52) ? shift - 2 : shift - 1;
  const u128 half = static_cast<u128>(1) << half_shift;
  const u128 distance = below ? candidate - product : product - candidate;
  if (distance < half) return true;
  return distance == half && (s & 1) == 0;  // a tie goes to the even significand
}

}  // namespace commercial
