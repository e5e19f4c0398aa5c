#include "guidedump/dump_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

// Lines are built in one buffer and handed to the stream in large chunks:
// a big snapshot prints millions of lines, and a printf call per line costs
// several times the formatting done here by hand.

namespace {

constexpr std::size_t k_buffer_size = 64 * 1024;
// The value part of every line form except the texts fits in this many bytes.
constexpr std::size_t k_value_room = 128;
constexpr std::size_t k_label_width = 24;
// The indent is the tail of this text, two spaces for each open block.
constexpr char k_spaces[] = "                                ";
constexpr std::size_t k_max_depth = (sizeof k_spaces - 1) / 2;
constexpr char k_hex_digits[] = "0123456789abcdef";
constexpr char k_digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

std::FILE* g_out = nullptr;
char g_buffer[k_buffer_size];
std::size_t g_used = 0;
// Blocks open; the indent is clamped to k_max_depth levels.
std::size_t g_depth = 0;
bool g_failed = false;
// The errno of the first failed write, handed back by dump_flush.
int g_error = 0;

void fail() {
  if (g_failed) return;
  g_failed = true;
  g_error = errno;
}

void write_out(const char* data, std::size_t size) {
  if (g_failed) return;  // the listing is already incomplete
  if (g_out == nullptr) {
    g_failed = true;  // no stream: nothing to report in errno
  } else if (std::fwrite(data, 1, size, g_out) != size) {
    fail();
  }
}

void flush_buffer() {
  if (g_used == 0) return;
  write_out(g_buffer, g_used);
  g_used = 0;
}

// Returns room for size bytes (at most k_buffer_size) at the buffer's end.
char* reserve(std::size_t size) {
  if (size > k_buffer_size - g_used) flush_buffer();
  return g_buffer + g_used;
}

void commit(const char* end) { g_used = static_cast<std::size_t>(end - g_buffer); }

void put(const char* data, std::size_t size) {
  if (size > k_buffer_size - g_used) {
    flush_buffer();
    if (size >= k_buffer_size) {
      write_out(data, size);
      return;
    }
  }
  std::memcpy(g_buffer + g_used, data, size);
  g_used += size;
}

std::size_t indent_width() { return 2 * std::min(g_depth, k_max_depth); }

// Starts a value line (indent, label padded to 24 columns, tab) and returns
// where its value part goes, with room bytes free there. The indent and the
// padding are copied as whole runs of 32 spaces, then overwritten or
// skipped: fixed-size copies cost less than exact ones.
char* begin_line(const char* label, std::size_t room) {
  if (label == nullptr) label = "";
  const std::size_t length = std::strlen(label);
  const std::size_t indent = indent_width();
  const std::size_t head = indent + std::max(length, k_label_width) + 1;
  constexpr std::size_t k_slack = sizeof k_spaces;
  if (head + k_slack + room > k_buffer_size) {
    put(k_spaces, indent);
    put(label, length);
    put(k_spaces, k_label_width - std::min(length, k_label_width));
    put("\t", 1);
    return reserve(room);
  }
  char* p = reserve(head + k_slack + room);
  std::memcpy(p, k_spaces, sizeof k_spaces - 1);
  p += indent;
  std::memcpy(p, k_spaces, sizeof k_spaces - 1);
  std::memcpy(p, label, length);
  p += std::max(length, k_label_width);
  *p++ = '\t';
  return p;
}

// Writes value's decimal digits so that they end just before end; returns
// the position of the first digit.
char* decimal_before(char* end, std::uint64_t value) {
  while (value >= 100) {
    const std::size_t pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    *--end = k_digit_pairs[pair + 1];
    *--end = k_digit_pairs[pair];
  }
  if (value >= 10) {
    const std::size_t pair = static_cast<std::size_t>(value) * 2;
    *--end = k_digit_pairs[pair + 1];
    *--end = k_digit_pairs[pair];
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

// The decimal value right-aligned in width columns (width is at least its
// number of digits).
char* put_decimal_right(char* p, std::uint64_t value, std::size_t width) {
  char* const end = p + width;
  char* first = decimal_before(end, value);
  while (first > p) *--first = ' ';
  return end;
}

// The decimal value with no padding.
char* put_decimal(char* p, std::uint64_t value) {
  char digits[20];
  char* const end = digits + sizeof digits;
  const char* first = decimal_before(end, value);
  const auto count = static_cast<std::size_t>(end - first);
  std::memcpy(p, first, count);
  return p + count;
}

// Exactly width lower-case hexadecimal digits.
char* put_hex_fixed(char* p, std::uint64_t value, std::size_t width) {
  for (std::size_t i = width; i > 0; --i) {
    p[i - 1] = k_hex_digits[value & 0xF];
    value >>= 4;
  }
  return p + width;
}

// Lower-case hexadecimal digits, at least min_width of them.
char* put_hex(char* p, std::uint64_t value, std::size_t min_width) {
  std::size_t width = 1;
  for (std::uint64_t rest = value >> 4; rest != 0; rest >>= 4) ++width;
  return put_hex_fixed(p, value, std::max(width, min_width));
}

char* put_text(char* p, const char* text, std::size_t size) {
  std::memcpy(p, text, size);
  return p + size;
}

char* put_two_digits(char* p, int value) {
  const auto pair = static_cast<std::size_t>(value) * 2;
  p[0] = k_digit_pairs[pair];
  p[1] = k_digit_pairs[pair + 1];
  return p + 2;
}

// The local date of value as "%Y-%m-%d %H:%M:%S" into out (32 bytes);
// returns its length, or 0 when the conversion fails. The fields are
// formatted by hand where that gives exactly what strftime gives (a year of
// four digits, fields in range), which is every value of 32 bits.
std::size_t format_local_time(std::uint32_t value, char* out) {
  const auto t = static_cast<std::time_t>(value);
  if (t < 0 || static_cast<std::uint64_t>(t) != value) return 0;  // time_t too narrow
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return 0;
  const bool plain = tm.tm_year >= 1000 - 1900 && tm.tm_year <= 9999 - 1900 && tm.tm_mon >= 0 &&
                     tm.tm_mon <= 11 && tm.tm_mday >= 1 && tm.tm_mday <= 31 && tm.tm_hour >= 0 &&
                     tm.tm_hour <= 23 && tm.tm_min >= 0 && tm.tm_min <= 59 && tm.tm_sec >= 0 &&
                     tm.tm_sec <= 60;
  if (!plain) return std::strftime(out, 32, "%Y-%m-%d %H:%M:%S", &tm);
  const int year = tm.tm_year + 1900;
  char* p = put_two_digits(out, year / 100);
  p = put_two_digits(p, year % 100);
  *p++ = '-';
  p = put_two_digits(p, tm.tm_mon + 1);
  *p++ = '-';
  p = put_two_digits(p, tm.tm_mday);
  *p++ = ' ';
  p = put_two_digits(p, tm.tm_hour);
  *p++ = ':';
  p = put_two_digits(p, tm.tm_min);
  *p++ = ':';
  p = put_two_digits(p, tm.tm_sec);
  return static_cast<std::size_t>(p - out);
}

// The value part of the u8, u16 and u32 lines: "0x" and digits hexadecimal
// digits right-aligned in ten columns, a space, the decimal value in twelve.
char* put_hex_and_decimal(char* p, std::uint32_t value, std::size_t digits) {
  p = put_text(p, k_spaces, 8 - digits);
  p = put_text(p, "0x", 2);
  p = put_hex_fixed(p, value, digits);
  *p++ = ' ';
  return put_decimal_right(p, value, 12);
}

void dump_text(const char* label, const char* text, std::size_t size) {
  char* p = begin_line(label, 0);
  commit(p);
  put(text, size);
  put("\n", 1);
}

}  // namespace

void dump_set_output(std::FILE* out) {
  flush_buffer();
  g_out = out;
  g_depth = 0;
  g_failed = false;
  g_error = 0;
}

int dump_flush() {
  flush_buffer();
  if (g_out != nullptr && std::fflush(g_out) != 0) fail();
  if (!g_failed) return 0;
  if (g_error != 0) errno = g_error;
  return -1;
}

void dump_open(const char* label) {
  if (label == nullptr) label = "";
  const std::size_t indent = indent_width();
  put(k_spaces, indent);
  put(label, std::strlen(label));
  put(" {\n", 3);
  ++g_depth;
}

void dump_close() {
  if (g_depth > 0) --g_depth;
  const std::size_t indent = indent_width();
  char* p = reserve(indent + 2);
  p = put_text(p, k_spaces, indent);
  p = put_text(p, "}\n", 2);
  commit(p);
}

void dump_u8(const char* label, std::uint32_t value) {
  char* p = put_hex_and_decimal(begin_line(label, k_value_room), value & 0xFF, 2);
  *p++ = '\n';
  commit(p);
}

void dump_u16(const char* label, std::uint32_t value) {
  char* p = put_hex_and_decimal(begin_line(label, k_value_room), value & 0xFFFF, 4);
  *p++ = '\n';
  commit(p);
}

void dump_u32(const char* label, std::uint32_t value) {
  char* p = put_hex_and_decimal(begin_line(label, k_value_room), value, 8);
  if (value > 0x80000000u) {
    p = put_text(p, "  ", 2);
    p = put_decimal_right(p, value - 0x80000000u, 12);
  }
  *p++ = '\n';
  commit(p);
}

void dump_u64(const char* label, std::uint64_t value) {
  char* p = begin_line(label, k_value_room);
  p = put_text(p, "0x", 2);
  p = put_hex_fixed(p, value, 16);
  *p++ = ' ';
  p = put_decimal_right(p, value, 24);
  *p++ = '\n';
  commit(p);
}

void dump_time(const char* label, std::uint32_t value) {
  char date[32];
  const std::size_t date_length = format_local_time(value, date);
  char* p = begin_line(label, k_value_room);
  p = put_decimal_right(p, value, 10);
  p = put_text(p, k_spaces, 13);
  p = put_text(p, date, date_length);
  *p++ = '\n';
  commit(p);
}

void dump_string(const char* label, const char* text) {
  if (text == nullptr) text = "";
  dump_text(label, text, std::strlen(text));
}

void dump_string(const char* label, const char* text, std::size_t size) {
  if (text == nullptr) size = 0;
  const void* nul = size > 0 ? std::memchr(text, 0, size) : nullptr;
  if (nul != nullptr) size = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
  dump_text(label, text, size);
}

void dump_enum(const char* label, std::uint32_t value, const named_value* table) {
  const char* name = "Unrecognized item";
  for (const named_value* row = table; row != nullptr && row->name != nullptr; ++row) {
    if (row->value == value) {
      name = row->name;
      break;
    }
  }
  char* p = begin_line(label, k_value_room);
  p = put_decimal(p, value);
  *p++ = ' ';
  commit(p);
  put(name, std::strlen(name));
  put("\n", 1);
}

void dump_flags(const char* label, std::uint32_t value, const named_value* table) {
  char* p = begin_line(label, k_value_room);
  char* const hex_start = p;
  p = put_hex(p, value, 1);
  // "%-8lx" then five spaces: the hex column is padded to 8 columns.
  const auto hex_length = static_cast<std::size_t>(p - hex_start);
  const std::size_t pad = (hex_length < 8 ? 8 - hex_length : 0) + 5;
  p = put_text(p, k_spaces, pad);
  commit(p);

  std::uint32_t remaining = value;
  bool first = true;
  for (const named_value* row = table; row != nullptr && row->name != nullptr; ++row) {
    if ((row->value & remaining) == 0) continue;
    if (!first) put("; ", 2);
    first = false;
    put(row->name, std::strlen(row->name));
    remaining &= ~row->value;
    if (remaining == 0) break;
  }
  p = reserve(k_value_room);
  if (remaining != 0) {
    p = put_text(p, "& ", 2);
    p = put_hex(p, remaining, 2);
  }
  *p++ = '\n';
  commit(p);
}
