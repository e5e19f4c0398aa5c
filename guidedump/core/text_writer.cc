#include "guidedump/core/text_writer.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace guidedump {

// Lines are formatted by hand straight into the output buffer: a printf
// call per line costs several times the formatting done here.

namespace {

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
std::size_t format_local_time(local_time_cache& local_time, std::uint32_t value, char* out) {
  broken_down_time tm;
  if (!local_time(value, tm)) return 0;
  const bool plain = tm.year >= 1000 && tm.year <= 9999 && tm.month >= 1 && tm.month <= 12 &&
                     tm.day >= 1 && tm.day <= 31 && tm.hour >= 0 && tm.hour <= 23 &&
                     tm.minute >= 0 && tm.minute <= 59 && tm.second >= 0 && tm.second <= 60;
  if (!plain) {
    std::tm fields{};
    fields.tm_year = static_cast<int>(tm.year - 1900);
    fields.tm_mon = tm.month - 1;
    fields.tm_mday = tm.day;
    fields.tm_hour = tm.hour;
    fields.tm_min = tm.minute;
    fields.tm_sec = tm.second;
    return std::strftime(out, 32, "%Y-%m-%d %H:%M:%S", &fields);
  }
  const int year = static_cast<int>(tm.year);
  char* p = put_two_digits(out, year / 100);
  p = put_two_digits(p, year % 100);
  *p++ = '-';
  p = put_two_digits(p, tm.month);
  *p++ = '-';
  p = put_two_digits(p, tm.day);
  *p++ = ' ';
  p = put_two_digits(p, tm.hour);
  *p++ = ':';
  p = put_two_digits(p, tm.minute);
  *p++ = ':';
  p = put_two_digits(p, tm.second);
  return static_cast<std::size_t>(p - out);
}

}  // namespace

std::size_t text_writer::indent_width() const { return 2 * std::min(depth_, k_max_depth); }

void text_writer::open_line(const char* label) {
  out_.put(k_spaces, indent_width());
  out_.put(label, std::strlen(label));
  out_.put(" {\n", 3);
  ++depth_;
}

void text_writer::open_input(const char* name) {
  open_block({nullptr, name != nullptr ? name : ""});
}

void text_writer::close_input() { close_block(); }

void text_writer::open_block(dump_field field) {
  const bool printed = field.label != nullptr;
  if (printed) open_line(field.label);
  if (open_ < k_max_open) printed_[open_] = printed;
  ++open_;
}

void text_writer::close_block() {
  // A close without its open is taken as closing a printed block.
  bool printed = true;
  if (open_ > 0) {
    --open_;
    if (open_ < k_max_open) printed = printed_[open_];
  }
  if (!printed) return;
  if (depth_ > 0) --depth_;
  const std::size_t indent = indent_width();
  char* p = out_.reserve(indent + 2);
  p = put_text(p, k_spaces, indent);
  p = put_text(p, "}\n", 2);
  out_.commit(p);
}

// Starts a value line (indent, label padded to 24 columns, tab) and returns
// where its value part goes, with room bytes free there. The indent and the
// padding are copied as whole runs of 32 spaces, then overwritten or
// skipped: fixed-size copies cost less than exact ones.
char* text_writer::begin_line(const char* label, std::size_t room) {
  const std::size_t length = std::strlen(label);
  const std::size_t indent = indent_width();
  const std::size_t head = indent + std::max(length, k_label_width) + 1;
  constexpr std::size_t k_slack = sizeof k_spaces;
  if (head + k_slack + room > output_buffer::k_size) {
    out_.put(k_spaces, indent);
    out_.put(label, length);
    out_.put(k_spaces, k_label_width - std::min(length, k_label_width));
    out_.put('\t');
    return out_.reserve(room);
  }
  char* p = out_.reserve(head + k_slack + room);
  std::memcpy(p, k_spaces, sizeof k_spaces - 1);
  p += indent;
  std::memcpy(p, k_spaces, sizeof k_spaces - 1);
  std::memcpy(p, label, length);
  p += std::max(length, k_label_width);
  *p++ = '\t';
  return p;
}

// The u8, u16 and u32 lines: "0x" and digits hexadecimal digits
// right-aligned in ten columns, a space, the decimal value in twelve; a u32
// above 0x80000000 adds the value less 0x80000000 in a third column.
void text_writer::hex_and_decimal_line(const char* label, std::uint32_t value, std::size_t digits) {
  char* p = begin_line(label, k_value_room);
  p = put_text(p, k_spaces, 8 - digits);
  p = put_text(p, "0x", 2);
  p = put_hex_fixed(p, value, digits);
  *p++ = ' ';
  p = put_decimal_right(p, value, 12);
  if (value > 0x80000000u) {
    p = put_text(p, "  ", 2);
    p = put_decimal_right(p, value - 0x80000000u, 12);
  }
  *p++ = '\n';
  out_.commit(p);
}

void text_writer::u8(dump_field field, std::uint32_t value) {
  if (field.label != nullptr) hex_and_decimal_line(field.label, value & 0xFF, 2);
}

void text_writer::u16(dump_field field, std::uint32_t value) {
  if (field.label != nullptr) hex_and_decimal_line(field.label, value & 0xFFFF, 4);
}

void text_writer::u32(dump_field field, std::uint32_t value) {
  if (field.label != nullptr) hex_and_decimal_line(field.label, value, 8);
}

void text_writer::u64(dump_field field, std::uint64_t value) {
  if (field.label == nullptr) return;
  char* p = begin_line(field.label, k_value_room);
  p = put_text(p, "0x", 2);
  p = put_hex_fixed(p, value, 16);
  *p++ = ' ';
  p = put_decimal_right(p, value, 24);
  *p++ = '\n';
  out_.commit(p);
}

void text_writer::time(dump_field field, std::uint32_t value) {
  if (field.label == nullptr) return;
  char date[32];
  const std::size_t date_length = format_local_time(local_time_, value, date);
  char* p = begin_line(field.label, k_value_room);
  p = put_decimal_right(p, value, 10);
  p = put_text(p, k_spaces, 13);
  p = put_text(p, date, date_length);
  *p++ = '\n';
  out_.commit(p);
}

void text_writer::text(dump_field field, const char* text, std::size_t size) {
  if (field.label == nullptr) return;
  if (text == nullptr) {
    text = "";
    size = 0;
  }
  const void* nul = size > 0 ? std::memchr(text, 0, size) : nullptr;
  if (nul != nullptr) size = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
  out_.commit(begin_line(field.label, 0));
  out_.put(text, size);
  out_.put('\n');
}

void text_writer::enumeration(dump_field field, std::uint32_t value,
                              const enumeration_table& table) {
  if (field.label == nullptr) return;
  value_name found = table.find(value);
  if (found.name == nullptr) found = {"Unrecognized item", 17, true};
  char* p = begin_line(field.label, k_value_room);
  p = put_decimal(p, value);
  *p++ = ' ';
  out_.commit(p);
  out_.put(found.name, found.size);
  out_.put('\n');
}

void text_writer::flags(dump_field field, std::uint32_t value, const named_value* table) {
  if (field.label == nullptr) return;
  char* p = begin_line(field.label, k_value_room);
  char* const hex_start = p;
  p = put_hex(p, value, 1);
  // "%-8lx" then five spaces: the hex column is padded to 8 columns.
  const auto hex_length = static_cast<std::size_t>(p - hex_start);
  const std::size_t pad = (hex_length < 8 ? 8 - hex_length : 0) + 5;
  p = put_text(p, k_spaces, pad);
  out_.commit(p);

  std::uint32_t remaining = value;
  bool first = true;
  for (const named_value* row = table; row != nullptr && row->name != nullptr; ++row) {
    if ((row->value & remaining) == 0) continue;
    if (!first) out_.put("; ", 2);
    first = false;
    out_.put(row->name, std::strlen(row->name));
    remaining &= ~row->value;
    if (remaining == 0) break;
  }
  p = out_.reserve(k_value_room);
  if (remaining != 0) {
    p = put_text(p, "& ", 2);
    p = put_hex(p, remaining, 2);
  }
  *p++ = '\n';
  out_.commit(p);
}

}  // namespace guidedump
