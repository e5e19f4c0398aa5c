// record_rows: the lines of --records, written straight into a block of
// text: a billion records make tens of gigabytes of them, so a line is made
// of fixed-size stores, with no call and no allocation.
#include "commercial/core/record_rows.h"

#include <array>
#include <bit>
#include <cstring>

#include "commercial/core/index_record.h"

namespace commercial {

namespace {

// The text is handed to the sink once it holds a block.
constexpr std::size_t k_block = std::size_t{1} << 16;

constexpr std::uint64_t k_nanoseconds_per_second = 1000000000;

// "00" to "99", two characters a number.
constexpr std::array<char, 200> k_two_digits = [] {
  std::array<char, 200> digits{};
  for (int i = 0; i < 100; ++i) {
    digits[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    digits[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return digits;
}();

constexpr char k_hex_digits[] = "0123456789abcdef";

char* put_hex(char* out, const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    *out++ = k_hex_digits[bytes[i] >> 4];
    *out++ = k_hex_digits[bytes[i] & 0x0F];
  }
  return out;
}

void store_word(char* out, std::uint64_t word) { std::memcpy(out, &word, sizeof word); }

#if defined(__GNUC__)
// Sixteen bytes at once, where the compiler has vectors: each byte's
// nibbles turned to digits in all lanes, then the high and low digits
// interleaved.
typedef std::uint8_t byte_vector __attribute__((vector_size(16)));

byte_vector load_vector(const std::uint8_t* p) {
  byte_vector v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

byte_vector digits_of(byte_vector nibbles) {
  const byte_vector letters = static_cast<byte_vector>(nibbles > 9) & 39;
  return nibbles + '0' + letters;
}

#if defined(__clang__)
#define ORVANE_INTERLEAVE_LOW(a, b) \
  __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)
#define ORVANE_INTERLEAVE_HIGH(a, b) \
  __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31)
#else
#define ORVANE_INTERLEAVE_LOW(a, b) \
  __builtin_shuffle(a, b, byte_vector{0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23})
#define ORVANE_INTERLEAVE_HIGH(a, b) \
  __builtin_shuffle(a, b, byte_vector{8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31})
#endif

// The flag byte, a tab and the 46 digits of the other bytes. The digits of
// bytes 0 to 15 and 24 to 31 are stored where those of bytes 2 on belong,
// then the first five characters are written over them.
char* put_record_bytes(char* out, const std::uint8_t* record) {
  const byte_vector first = load_vector(record);
  const byte_vector high = digits_of(first >> 4);
  const byte_vector low = digits_of(first & 15);
  const byte_vector start = ORVANE_INTERLEAVE_LOW(high, low);
  const byte_vector middle = ORVANE_INTERLEAVE_HIGH(high, low);
  const byte_vector last = load_vector(record + 16);
  const byte_vector end = ORVANE_INTERLEAVE_HIGH(digits_of(last >> 4), digits_of(last & 15));
  char head[4];
  std::memcpy(head, &start, sizeof head);
  std::memcpy(out + 1, &start, 16);
  std::memcpy(out + 17, &middle, 16);
  std::memcpy(out + 33, &end, 16);
  out[0] = head[2];
  out[1] = head[3];
  out[2] = '\t';
  out[3] = head[0];
  out[4] = head[1];
  return out + 49;
}

#undef ORVANE_INTERLEAVE_LOW
#undef ORVANE_INTERLEAVE_HIGH
#else
char* put_record_bytes(char* out, const std::uint8_t* record) {
  out = put_hex(out, record + 1, 1);
  *out++ = '\t';
  out = put_hex(out, record, 1);
  out = put_hex(out, record + 2, 14);
  return put_hex(out, record + 24, 8);
}
#endif

// The decimal digits of value.
char* put_decimal(char* out, std::uint64_t value) {
  char digits[20];
  char* first = digits + sizeof digits;
  while (value >= 100) {
    first -= 2;
    std::memcpy(first, &k_two_digits[static_cast<std::size_t>(2 * (value % 100))], 2);
    value /= 100;
  }
  if (value >= 10) {
    first -= 2;
    std::memcpy(first, &k_two_digits[static_cast<std::size_t>(2 * value)], 2);
  } else {
    *--first = static_cast<char>('0' + value);
  }
  const auto length = static_cast<std::size_t>(digits + sizeof digits - first);
  std::memcpy(out, first, length);
  return out + length;
}

// The eight decimal digits of value (below 10^8), leading zeros included,
// as the bytes of one word in their order in memory (a little-endian
// host), each still a number from 0 to 9: the halves, quarters and digits
// are divided out of all lanes at once, by multiplications that keep each
// lane's product within its lane.
std::uint64_t decimal_lanes(std::uint32_t value) {
  const std::uint64_t halves = value / 10000 | (std::uint64_t{value % 10000} << 32);
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;
  const std::uint64_t quarters = hundreds | ((halves - hundreds * 100) << 16);
  const std::uint64_t tens = ((quarters * 103) >> 10) & 0x000F000F000F000Full;
  return tens | ((quarters - tens * 10) << 8);
}

constexpr std::uint64_t k_zeros = 0x3030303030303030ull;

// Nanoseconds as format_exact_seconds writes them: seconds, and up to
// nine decimals with the trailing zeros dropped.
char* put_seconds(char* out, std::int64_t nanoseconds) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(nanoseconds);
  if (nanoseconds < 0) {
    *out++ = '-';
    magnitude = std::uint64_t{0} - magnitude;
  }
  const std::uint64_t seconds = magnitude / k_nanoseconds_per_second;
  const auto fraction = static_cast<std::uint32_t>(magnitude % k_nanoseconds_per_second);
  if constexpr (std::endian::native == std::endian::little) {
    if (seconds < 100000000) {
      // Without the leading zeros, which lie in the low bytes; at least one
      // digit stays.
      const std::uint64_t lanes = decimal_lanes(static_cast<std::uint32_t>(seconds));
      const int leading = lanes == 0 ? 7 : std::countr_zero(lanes) / 8;
      store_word(out, (lanes + k_zeros) >> (8 * leading));
      out += 8 - leading;
    } else {
      out = put_decimal(out, seconds);
    }
    if (fraction == 0) return out;
    out[0] = '.';
    out[1] = static_cast<char>('0' + fraction / 100000000);
    // The trailing zeros lie in the high bytes.
    const std::uint64_t lanes = decimal_lanes(fraction % 100000000);
    store_word(out + 2, lanes + k_zeros);
    return out + (lanes == 0 ? 2 : 10 - std::countl_zero(lanes) / 8);
  } else {
    out = put_decimal(out, seconds);
    if (fraction == 0) return out;
    *out++ = '.';
    char digits[10];
    std::uint32_t rest = fraction;
    for (int i = 8; i >= 0; --i, rest /= 10) digits[i] = static_cast<char>('0' + rest % 10);
    std::size_t length = 9;
    while (digits[length - 1] == '0') --length;
    std::memcpy(out, digits, length);
    return out + length;
  }
}

// The record numbers' digits, counted up one at a time rather than divided
// out for every line.
class row_number {
 public:
  row_number() { digits_.fill('0'); }
  // Writes 20 bytes, of which the digits are the first.
  void next() {
    std::size_t i = k_width;
    while (digits_[--i] == '9') digits_[i] = '0';
    ++digits_[i];
    if (i < first_) first_ = i;
  }
  char* put(char* out) const {
    std::memcpy(out, digits_.data() + first_, k_width);
    return out + (k_width - first_);
  }

 private:
  // The digits end at k_width; what follows them is room for the copy.
  static constexpr std::size_t k_width = 20;
  std::array<char, 2 * k_width> digits_{};
  std::size_t first_ = k_width;
};

char* put_row(char* out, const row_number& number, const std::uint8_t* record, std::uint64_t base) {
  out = number.put(out);
  *out++ = '\t';
  orvane::be_cursor time(record + k_index_timestamp_offset, 8);
  out = put_seconds(out, static_cast<std::int64_t>(get_u64(time) - base));
  *out++ = '\t';
  out = put_record_bytes(out, record);
  *out++ = '\n';
  return out;
}

std::uint64_t timestamp_at(const std::uint8_t* record) {
  orvane::be_cursor time(record + k_index_timestamp_offset, 8);
  return get_u64(time);
}

}  // namespace

void append_header_row(std::string& text, std::span<const std::uint8_t, 32> record) {
  char row[9 + 64 + 1] = "# header\t";
  char* end = put_hex(row + 9, record.data(), record.size());
  *end++ = '\n';
  text.append(row, end);
}

void append_record_row(std::string& text, std::uint64_t number,
                       std::span<const std::uint8_t, 32> record, std::uint64_t base) {
  char row[k_record_row_longest + 16];
  char* out = put_decimal(row, number);
  *out++ = '\t';
  out = put_seconds(out, static_cast<std::int64_t>(timestamp_at(record.data()) - base));
  *out++ = '\t';
  out = put_record_bytes(out, record.data());
  *out++ = '\n';
  text.append(row, out);
}

int write_record_rows(record_source& input, orvane::byte_sink& sink, break_pass_result& result) {
  result = break_pass_result{};
  // Room for a block and one more line, and the few bytes past a line's
  // end that a fixed-size store may touch.
  std::string text(k_block + k_record_row_longest + 16, '\0');
  char* const begin = text.data();
  char* out = begin;
  row_number number;
  std::uint64_t base = 0;
  const auto flush = [&]() {
    if (out == begin) return 0;
    const int error = sink.write(std::string_view(begin, static_cast<std::size_t>(out - begin)));
    out = begin;
    if (error != 0) {
      result.failure = marking_failure::write;
      result.error = error;
    }
    return error;
  };
  for (std::span<std::uint8_t> block; !(block = input.next_records()).empty();) {
    const std::uint8_t* record = block.data();
    const std::uint8_t* const end = record + block.size();
    if (result.records == 0) {
      std::string header;
      append_header_row(header, std::span<const std::uint8_t, 32>(record, 32));
      std::memcpy(out, header.data(), header.size());
      out += header.size();
      record += k_index_record_size;
      if (record != end) base = timestamp_at(record);
    } else if (result.records == 1) {
      base = timestamp_at(record);
    }
    result.records += block.size() / k_index_record_size;
    for (; record != end; record += k_index_record_size) {
      number.next();
      out = put_row(out, number, record, base);
      if (static_cast<std::size_t>(out - begin) >= k_block && flush() != 0) return -1;
    }
  }
  result.fragment_bytes = input.fragment().size();
  if (flush() != 0) return -1;
  if (input.error() != 0) {
    result.failure = marking_failure::read;
    result.error = input.error();
    return -1;
  }
  return 0;
}

}  // namespace commercial
