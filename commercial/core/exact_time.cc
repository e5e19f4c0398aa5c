// exact_time: parsing, comparing and printing list times in nanoseconds.
#include "commercial/core/exact_time.h"

#include <limits>

namespace commercial {

namespace {

__extension__ typedef unsigned __int128 u128;

constexpr std::uint64_t k_nanoseconds_per_second = 1000000000;
// The magnitude of the most negative count of nanoseconds.
constexpr std::uint64_t k_magnitude_limit = std::uint64_t{1} << 63;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whole decimal digits, at least one. Values beyond 2^64 saturate at a value
// no caller accepts.
bool parse_digits(std::string_view text, u128& value) {
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (!is_digit(c)) return false;
    if (value < (u128{1} << 100)) value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

}  // namespace

time_status parse_exact_time(std::string_view text, exact_time& time) {
  exact_time t;
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  std::string_view fraction;
  bool has_point = false;
  if (const std::size_t point = text.find('.'); point != std::string_view::npos) {
    fraction = text.substr(point + 1);
    text = text.substr(0, point);
    has_point = true;
  }
  if (has_point && fraction.empty()) return time_status::not_a_time;
  for (const char c : fraction) {
    if (!is_digit(c)) return time_status::not_a_time;
  }
  // Whole seconds: SECONDS, MM:SS or HH:MM:SS; minutes and seconds count
  // to 59, hours and plain seconds have no bound of their own.
  std::string_view fields[3];
  std::size_t count = 0;
  for (;;) {
    if (count == 3) return time_status::not_a_time;
    const std::size_t colon = text.find(':');
    fields[count++] = text.substr(0, colon);
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
  }
  u128 seconds = 0;
  for (std::size_t i = 0; i < count; ++i) {
    u128 value = 0;
    if (!parse_digits(fields[i], value)) return time_status::not_a_time;
    const bool sexagesimal = count > 1 && !(count == 3 && i == 0);
    if (sexagesimal && value >= 60) return time_status::not_a_time;
    if (seconds < (u128{1} << 80)) seconds = seconds * 60 + value;
  }
  // The first nine decimals are whole nanoseconds; the rest lies below one.
  std::uint64_t fraction_ns = 0;
  for (std::size_t i = 0; i < 9; ++i) {
    fraction_ns =
        fraction_ns * 10 + (i < fraction.size() ? static_cast<unsigned>(fraction[i] - '0') : 0);
  }
  std::string_view beyond = fraction.size() > 9 ? fraction.substr(9) : std::string_view();
  while (!beyond.empty() && beyond.back() == '0') beyond.remove_suffix(1);
  const u128 nanoseconds = seconds * k_nanoseconds_per_second + fraction_ns;
  // The exact value must lie within [-2^63, 2^63 - 1] nanoseconds.
  const u128 limit = negative ? k_magnitude_limit : k_magnitude_limit - 1;
  if (seconds >= (u128{1} << 80) || nanoseconds > limit ||
      (nanoseconds == limit && !beyond.empty())) {
    return time_status::too_large;
  }
  t.nanoseconds = static_cast<std::uint64_t>(nanoseconds);
  t.beyond = beyond;
  t.negative = negative && (t.nanoseconds != 0 || !t.beyond.empty());
  time = t;
  return time_status::ok;
}

int compare_times(const exact_time& a, const exact_time& b) {
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  int magnitude = 0;
  if (a.nanoseconds != b.nanoseconds) {
    magnitude = a.nanoseconds < b.nanoseconds ? -1 : 1;
  } else {
    // Trailing zeros are dropped, so the digit strings order as the values.
    const int c = a.beyond.compare(b.beyond);
    magnitude = c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  return a.negative ? -magnitude : magnitude;
}

std::int64_t first_nanosecond_from(const exact_time& time) {
  if (!time.negative) {
    return static_cast<std::int64_t>(time.nanoseconds + (time.beyond.empty() ? 0 : 1));
  }
  // -(n + f) with 0 <= f < 1: the first whole nanosecond at or after is -n.
  return static_cast<std::int64_t>(std::uint64_t{0} - time.nanoseconds);
}

std::int64_t last_nanosecond_to(const exact_time& time) {
  if (!time.negative) return static_cast<std::int64_t>(time.nanoseconds);
  return static_cast<std::int64_t>(std::uint64_t{0} - time.nanoseconds -
                                   (time.beyond.empty() ? 0 : 1));
}

namespace {

// frame * 100 * 10^9 / rate, as quotient and remainder.
bool frame_nanoseconds(std::uint64_t frame, std::uint64_t rate_times_100, bool round_up,
                       std::int64_t& result) {
  const u128 scaled = static_cast<u128>(frame) * 100 * k_nanoseconds_per_second;
  u128 quotient = scaled / rate_times_100;
  if (round_up && scaled % rate_times_100 != 0) ++quotient;
  // The exact time must itself lie within the signed range.
  if (quotient > std::numeric_limits<std::int64_t>::max()) return false;
  if (!round_up && quotient == std::numeric_limits<std::int64_t>::max() &&
      scaled % rate_times_100 != 0)
    return false;
  result = static_cast<std::int64_t>(quotient);
  return true;
}

}  // namespace

bool frame_first_nanosecond(std::uint64_t frame, std::uint64_t rate_times_100,
                            std::int64_t& first) {
  return frame_nanoseconds(frame, rate_times_100, true, first);
}

bool frame_last_nanosecond(std::uint64_t frame, std::uint64_t rate_times_100, std::int64_t& last) {
  return frame_nanoseconds(frame, rate_times_100, false, last);
}

std::string format_exact_seconds(std::int64_t nanoseconds) {
  const bool negative = nanoseconds < 0;
  const std::uint64_t magnitude = negative
                                      ? std::uint64_t{0} - static_cast<std::uint64_t>(nanoseconds)
                                      : static_cast<std::uint64_t>(nanoseconds);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / k_nanoseconds_per_second);
  std::uint64_t fraction = magnitude % k_nanoseconds_per_second;
  if (fraction != 0) {
    char digits[10] = "000000000";
    for (int i = 8; i >= 0; --i, fraction /= 10) digits[i] = static_cast<char>('0' + fraction % 10);
    int length = 9;
    while (digits[length - 1] == '0') --length;
    text += '.';
    text.append(digits, static_cast<std::size_t>(length));
  }
  return text;
}

}  // namespace commercial
