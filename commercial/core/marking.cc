// marking: the time window and the marking pass.
#include "commercial/core/marking.h"

#include <bit>
#include <cmath>
#include <limits>

namespace commercial {

namespace {

// The double nearest to 1e-9 is k_nanosecond_significand * 2^-82, a 53-bit
// integer scaled by a power of two (scaling by 2^82 is exact).
constexpr double k_nanosecond = 1e-9;
constexpr int k_nanosecond_exponent = 82;
constexpr std::uint64_t k_nanosecond_significand =
    static_cast<std::uint64_t>(k_nanosecond * 0x1p82);
static_assert(static_cast<double>(k_nanosecond_significand) == k_nanosecond * 0x1p82);
static_assert(k_nanosecond_significand >> 52 == 1);

__extension__ typedef unsigned __int128 u128;

// Up to 2^53 in magnitude a difference converts to double exactly, so one
// double multiplication rounds the exact product once.
constexpr std::int64_t k_exact_limit = std::int64_t{1} << 53;

// Beyond 2^53 the conversion itself would round, so the product is formed
// exactly in 128 bits (at most 64 + 53 bits) and rounded once to 53 bits.
double scaled_product(std::uint64_t magnitude) {
  const u128 product = static_cast<u128>(magnitude) * k_nanosecond_significand;
  const auto high = static_cast<std::uint64_t>(product >> 64);
  const auto low = static_cast<std::uint64_t>(product);
  const int length = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low);
  if (length <= 53)
    return std::ldexp(static_cast<double>(static_cast<std::uint64_t>(product)),
                      -k_nanosecond_exponent);
  const int shift = length - 53;
  std::uint64_t kept = static_cast<std::uint64_t>(product >> shift);
  const u128 rest = product & ((static_cast<u128>(1) << shift) - 1);
  const u128 half = static_cast<u128>(1) << (shift - 1);
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;  // 2^53 stays exact
  return std::ldexp(static_cast<double>(kept), shift - k_nanosecond_exponent);
}

}  // namespace

double seconds_between(std::uint64_t timestamp, std::uint64_t base_time) {
  const std::int64_t difference = static_cast<std::int64_t>(timestamp - base_time);
  if (difference >= -k_exact_limit && difference <= k_exact_limit) {
    return static_cast<double>(difference) * k_nanosecond;
  }
  const std::uint64_t magnitude = difference < 0
                                      ? std::uint64_t{0} - static_cast<std::uint64_t>(difference)
                                      : static_cast<std::uint64_t>(difference);
  const double seconds = scaled_product(magnitude);
  return difference < 0 ? -seconds : seconds;
}

namespace {

// Midpoints of low <= high without overflow, rounded down and up.
std::int64_t lower_midpoint(std::int64_t low, std::int64_t high) {
  const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + span / 2);
}

std::int64_t upper_midpoint(std::int64_t low, std::int64_t high) {
  const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + span / 2 + span % 2);
}

// Smallest difference d with seconds(d) >= start. seconds(INT64_MAX) is
// about 9.2e9, above every start, so such a d always exists.
std::int64_t first_difference(std::uint32_t start) {
  std::int64_t low = std::numeric_limits<std::int64_t>::min();
  std::int64_t high = std::numeric_limits<std::int64_t>::max();
  while (low < high) {
    const std::int64_t mid = lower_midpoint(low, high);
    if (seconds_between(static_cast<std::uint64_t>(mid), 0) >= static_cast<double>(start)) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low;
}

// Largest difference d with seconds(d) <= end. seconds(INT64_MIN) is
// negative, below every end, so such a d always exists.
std::int64_t last_difference(std::uint32_t end) {
  std::int64_t low = std::numeric_limits<std::int64_t>::min();
  std::int64_t high = std::numeric_limits<std::int64_t>::max();
  while (low < high) {
    const std::int64_t mid = upper_midpoint(low, high);
    if (seconds_between(static_cast<std::uint64_t>(mid), 0) <= static_cast<double>(end)) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

}  // namespace

marking_window prepare_window(const marking_options& options) {
  marking_window window;
  window.first = first_difference(options.start);
  window.last = last_difference(options.end);
  window.empty = window.first > window.last;
  window.bits = static_cast<std::uint8_t>(options.mask & 0xFFu);
  window.add = options.add;
  return window;
}

break_pass_options window_pass_options(const marking_options& options,
                                       std::vector<time_span>& spans) {
  const marking_window window = prepare_window(options);
  spans.clear();
  if (!window.empty) spans.push_back({window.first, window.last});
  break_pass_options pass;
  pass.breaks = spans;
  pass.mode = options.add ? break_mode::add : break_mode::remove;
  pass.bits = window.bits;
  pass.listed_bits = window.bits;
  return pass;
}

}  // namespace commercial
