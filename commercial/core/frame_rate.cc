// frame_rate: parsing rates exactly and placing frames in nanoseconds.
#include "commercial/core/frame_rate.h"

#include <limits>

namespace commercial {

namespace {

__extension__ typedef unsigned __int128 u128;

constexpr std::uint64_t k_nanoseconds_per_second = 1000000000;
// The most decimal places a rate's fraction may have, its trailing zeros
// aside: with a whole part within the term limit the value stays exact.
constexpr std::size_t k_fraction_places = 18;
// Digits worth more are refused: such a term is no rate anyone writes.
constexpr u128 k_digits_limit = u128{1} << 100;

// Decimal digits, at least one, worth less than k_digits_limit; the count
// of them in digit_count.
bool parse_digits(std::string_view text, u128& value, std::size_t& digit_count) {
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value >= k_digits_limit) return false;
  }
  digit_count = text.size();
  return true;
}

std::optional<frame_rate> in_lowest_terms(u128 numerator, u128 denominator) {
  if (numerator == 0 || denominator == 0) return std::nullopt;
  u128 a = numerator;
  u128 b = denominator;
  while (b != 0) {
    const u128 r = a % b;
    a = b;
    b = r;
  }
  numerator /= a;
  denominator /= a;
  if (numerator > k_frame_rate_term_limit || denominator > k_frame_rate_term_limit)
    return std::nullopt;
  return frame_rate{static_cast<std::uint64_t>(numerator), static_cast<std::uint64_t>(denominator)};
}

bool frame_nanoseconds(std::uint64_t frame, const frame_rate& rate, bool round_up,
                       std::int64_t& result) {
  // frame * denominator * 10^9 stays below 2^126.
  const u128 scaled = static_cast<u128>(frame) * rate.denominator * k_nanoseconds_per_second;
  u128 quotient = scaled / rate.numerator;
  const bool exact = scaled % rate.numerator == 0;
  if (round_up && !exact) ++quotient;
  constexpr auto k_max = static_cast<u128>(std::numeric_limits<std::int64_t>::max());
  // The exact time must itself lie within the signed range.
  if (quotient > k_max || (!round_up && quotient == k_max && !exact)) return false;
  result = static_cast<std::int64_t>(quotient);
  return true;
}

}  // namespace

std::optional<frame_rate> parse_frame_rate(std::string_view text) {
  u128 numerator = 0;
  u128 denominator = 1;
  std::size_t digits = 0;
  if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    if (!parse_digits(text.substr(0, slash), numerator, digits) ||
        !parse_digits(text.substr(slash + 1), denominator, digits))
      return std::nullopt;
    return in_lowest_terms(numerator, denominator);
  }
  const std::size_t point = text.find('.');
  if (!parse_digits(text.substr(0, point), numerator, digits)) return std::nullopt;
  if (point != std::string_view::npos) {
    std::string_view fraction_text = text.substr(point + 1);
    if (fraction_text.empty()) return std::nullopt;
    // Trailing zeros of the fraction change nothing.
    while (!fraction_text.empty() && fraction_text.back() == '0') fraction_text.remove_suffix(1);
    u128 fraction = 0;
    std::size_t places = 0;
    if (!fraction_text.empty() && !parse_digits(fraction_text, fraction, places))
      return std::nullopt;
    if (numerator > k_frame_rate_term_limit || places > k_fraction_places) return std::nullopt;
    for (std::size_t i = 0; i < places; ++i) {
      denominator *= 10;
      numerator *= 10;
    }
    numerator += fraction;
  }
  return in_lowest_terms(numerator, denominator);
}

std::optional<frame_rate> frame_rate_from_hundredths(std::uint64_t hundredths) {
  return in_lowest_terms(hundredths, 100);
}

bool rounds_to_hundredths(const frame_rate& rate, std::uint64_t hundredths) {
  // |numerator * 100 / denominator - hundredths| <= 1/2, in whole numbers.
  const u128 scaled = static_cast<u128>(rate.numerator) * 100 * 2;
  const u128 target = static_cast<u128>(hundredths) * rate.denominator * 2;
  const u128 distance = scaled > target ? scaled - target : target - scaled;
  return distance <= rate.denominator;
}

bool frame_first_nanosecond(std::uint64_t frame, const frame_rate& rate, std::int64_t& first) {
  return frame_nanoseconds(frame, rate, true, first);
}

bool frame_last_nanosecond(std::uint64_t frame, const frame_rate& rate, std::int64_t& last) {
  return frame_nanoseconds(frame, rate, false, last);
}

}  // namespace commercial
