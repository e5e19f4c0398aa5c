// marking: the time window and the marking pass.
#include "commercial/marking.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <span>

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

bool mark_index_record(index_record& record, marking_state& state, const marking_options& options) {
  const std::uint64_t n = state.record_number++;
  if (n == 0) return false;
  if (n == 1) state.base_time = record.timestamp;
  const double seconds = seconds_between(record.timestamp, state.base_time);
  if (!(seconds >= static_cast<double>(options.start) && seconds <= static_cast<double>(options.end))) {
    return false;
  }
  const auto bits = static_cast<std::uint8_t>(options.mask & 0xFFu);
  const auto flag = static_cast<std::uint8_t>(options.add ? record.flag_byte | bits : record.flag_byte & ~bits);
  if (flag == record.flag_byte) return false;
  record.flag_byte = flag;
  return true;
}

int mark_commercials(index_input& input, index_output& output, const marking_options& options,
                     marking_result& result) {
  result = marking_result{};
  marking_state state;
  auto write_failed = [&result] {
    result.failure = marking_failure::write;
    result.error = errno;
    return -1;
  };
  for (;;) {
    const std::span<std::uint8_t> block = input.next_records();
    if (block.empty()) break;
    const std::uint64_t block_offset = input.records_offset();
    // Changed records that lie side by side go back to an in-place file in
    // one write; unchanged ones are not written there at all.
    std::size_t run_begin = 0;
    std::size_t run_end = 0;
    for (std::size_t at = 0; at < block.size(); at += k_index_record_size) {
      be_cursor in(block.data() + at, k_index_record_size);
      index_record record;
      read_index_record(in, record);
      ++result.records;
      if (!mark_index_record(record, state, options)) continue;
      be_out_cursor out(block.data() + at, k_index_record_size);
      write_index_record(out, record);
      if (run_end != at) {
        if (run_end != run_begin &&
            output.rewrite(block.subspan(run_begin, run_end - run_begin), block_offset + run_begin) != 0) {
          return write_failed();
        }
        run_begin = at;
      }
      run_end = at + k_index_record_size;
    }
    if (run_end != run_begin &&
        output.rewrite(block.subspan(run_begin, run_end - run_begin), block_offset + run_begin) != 0) {
      return write_failed();
    }
    if (output.write_block(block) != 0) return write_failed();
  }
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
