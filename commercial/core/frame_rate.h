#pragma once
// frame_rate: a rate of frames per second kept as an exact ratio, for the
// break lists that count frames rather than seconds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace commercial {

// numerator frames every denominator seconds, in lowest terms, neither 0.
struct frame_rate {
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;

  friend bool operator==(const frame_rate&, const frame_rate&) = default;
};

// The largest numerator or denominator a rate may have in lowest terms.
inline constexpr std::uint64_t k_frame_rate_term_limit = 0xFFFFFFFFu;

// Parses "25", "29.97" or "30000/1001": decimal digits with an optional
// fraction of up to 18 places (trailing zeros aside), or two runs of digits
// around a slash, each worth less than 2^100; no sign, no space. Empty
// when the text is no rate, the rate is 0, or a term in lowest terms lies
// beyond k_frame_rate_term_limit.
std::optional<frame_rate> parse_frame_rate(std::string_view text);

// What --fps says of a text that parse_frame_rate refuses.
inline constexpr char k_frame_rate_error[] =
    "Frame rate must be a number above 0, as 25, 29.97 or 30000/1001";

// The rate of a Comskip header, hundredths of a frame per second, in lowest
// terms; empty for 0.
std::optional<frame_rate> frame_rate_from_hundredths(std::uint64_t hundredths);

// True when rate, times 100 and rounded to the nearest whole number (a half
// either way), gives hundredths: the precision a Comskip header keeps.
bool rounds_to_hundredths(const frame_rate& rate, std::uint64_t hundredths);

// The time of frame f, f / rate seconds, as the first and the last whole
// nanosecond at or after, at or before it. False when that time lies beyond
// a signed 64-bit count of nanoseconds.
bool frame_first_nanosecond(std::uint64_t frame, const frame_rate& rate, std::int64_t& first);
bool frame_last_nanosecond(std::uint64_t frame, const frame_rate& rate, std::int64_t& last);

}  // namespace commercial
