// marking: the time window and the marking pass.
#include "commercial/core/marking.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <limits>
#include <span>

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
  if (length <= 53) return std::ldexp(static_cast<double>(static_cast<std::uint64_t>(product)), -k_nanosecond_exponent);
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
  const std::uint64_t magnitude = difference < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(difference)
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

namespace {

// Marks the records of one block where they lie and sends each run of
// changed records to the output (an in-place output writes them back; a
// stream output ignores this and gets the whole block afterwards). Returns
// 0, or -1 with errno set when a write failed.
//
// Records 0 and 1 go through mark_index_record, which sets the base time.
// From record 2 on only the time stamp is read and only the flag byte is
// touched: a record's other bytes pass as they lie, so decoding and
// encoding the whole record would only cost time.
int mark_block(std::span<std::uint8_t> block, std::uint64_t block_offset, marking_state& state,
               const marking_window& window, index_output& output) {
  // Changed records side by side go back in one write.
  changed_runs runs(block, block_offset, output);
  auto changed = [&runs](std::size_t at) { return runs.add(at, k_index_record_size); };
  std::size_t at = 0;
  for (; at < block.size() && state.record_number < 2; at += k_index_record_size) {
    orvane::be_cursor in(block.data() + at, k_index_record_size);
    index_record record;
    read_index_record(in, record);
    if (!mark_index_record(record, state, window)) continue;
    orvane::be_out_cursor out(block.data() + at, k_index_record_size);
    write_index_record(out, record);
    if (changed(at) != 0) return -1;
  }
  state.record_number += (block.size() - at) / k_index_record_size;
  if (window.empty) return runs.flush();
  const std::uint64_t base_time = state.base_time;
  const bool in_place = output.is_in_place();
  for (; at < block.size(); at += k_index_record_size) {
    std::uint8_t* const bytes = block.data() + at;
    orvane::be_cursor time(bytes + k_index_timestamp_offset, 8);
    if (!in_window(window, static_cast<std::int64_t>(get_u64(time) - base_time))) continue;
    std::uint8_t& flag_byte = bytes[k_index_flag_offset];
    const std::uint8_t flag = marked_flag(window, flag_byte);
    if (flag == flag_byte) continue;
    flag_byte = flag;
    if (in_place && changed(at) != 0) return -1;
  }
  return runs.flush();
}

}  // namespace

int mark_commercials(index_input& input, index_output& output, const marking_options& options,
                     marking_result& result) {
  result = marking_result{};
  const marking_window window = prepare_window(options);
  marking_state state;
  auto write_failed = [&result] {
    result.failure = marking_failure::write;
    result.error = errno;
    return -1;
  };
  for (;;) {
    const std::span<std::uint8_t> block = input.next_records();
    if (block.empty()) break;
    if (mark_block(block, input.records_offset(), state, window, output) != 0) return write_failed();
    if (output.write_block(block) != 0) return write_failed();
  }
  result.records = state.record_number;
  // A trailing partial record is no record: it goes out exactly as it came.
  const std::span<std::uint8_t> fragment = input.fragment();
  result.fragment_bytes = fragment.size();
  if (output.write_block(fragment) != 0) return write_failed();
  if (input.error() != 0) {
    result.failure = marking_failure::read;
    result.error = input.error();
    return -1;
  }
  return 0;
}

}  // namespace commercial
