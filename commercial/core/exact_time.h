#pragma once
// exact_time: times of break lists and listings as exact counts of
// nanoseconds. A time in a list is a decimal number of seconds (or
// [HH:]MM:SS with a fraction) that need not fall on a whole nanosecond; it
// is kept exactly enough to compare two times and to find the first and the
// last whole nanosecond on its side, never rounded through a double.

#include <cstdint>
#include <string>
#include <string_view>

namespace commercial {

// A time of a list, exactly: sign, whole nanoseconds of its magnitude, and
// the decimal digits beyond the ninth, trailing zeros dropped. Views into
// the text it was parsed from.
struct exact_time {
  bool negative = false;          // never set for zero
  std::uint64_t nanoseconds = 0;  // at most 2^63
  std::string_view beyond;        // digits below a nanosecond, no trailing zeros
};

enum class time_status { ok, not_a_time, too_large };

// Parses "SECONDS[.FRACTION]" or "[HH:]MM:SS[.FRACTION]" with an optional
// leading "-": digits only, minutes and seconds below 60 in the second
// form. too_large when the value lies beyond what a signed 64-bit count of
// nanoseconds holds.
time_status parse_exact_time(std::string_view text, exact_time& time);

// -1, 0 or 1 as a is before, equal to or after b, exactly.
int compare_times(const exact_time& a, const exact_time& b);

// The first and the last whole nanosecond at or after, at or before the
// time. Both fit in 64 bits for every time that parse_exact_time accepts.
std::int64_t first_nanosecond_from(const exact_time& time);
std::int64_t last_nanosecond_to(const exact_time& time);

// A frame of a Comskip list, f / (rate / 100) seconds, as the same bounds:
// the first and the last whole nanosecond at or after, at or before it.
// False when the time lies beyond a signed 64-bit count of nanoseconds;
// rate_times_100 must not be 0.
bool frame_first_nanosecond(std::uint64_t frame, std::uint64_t rate_times_100, std::int64_t& first);
bool frame_last_nanosecond(std::uint64_t frame, std::uint64_t rate_times_100, std::int64_t& last);

// Nanoseconds as seconds with up to nine decimals, trailing zeros and a
// bare point dropped: 600, 72.5, 1017.391366666, -0.04.
std::string format_exact_seconds(std::int64_t nanoseconds);

}  // namespace commercial
