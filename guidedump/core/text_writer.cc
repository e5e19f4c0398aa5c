#include "guidedump/core/text_writer.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "guidedump/core/number_text.h"

namespace guidedump {

// Lines are formatted by hand straight into the output buffer from the
// fields' forms: a line is the indent and the field's head, each copied as
// one fixed-size run, then the value, formatted from digit tables.

namespace {

using number_text::decimal_before;
using number_text::k_spaces;
using number_text::put_decimal;
using number_text::put_hex;
using number_text::put_hex_fixed;
using number_text::put_short;

// The value part of every line form except the texts fits in this many bytes.
constexpr std::size_t k_value_room = 128;
constexpr std::size_t k_label_width = field_form::k_label_width;
constexpr std::size_t k_room = field_form::k_room;
// The indent is the tail of k_spaces, two spaces for each open block.
constexpr std::size_t k_max_depth = (sizeof k_spaces - 1) / 2;
// Names up to this long are written in the room of their line.
constexpr std::size_t k_short_text = 32;
// Room for the names of a bit set's 32 bits, each short.
constexpr std::size_t k_flag_names_room = 32 * (k_short_text + 2);
// Texts up to this long are copied into the room of their line.
constexpr std::size_t k_inline_text = output_buffer::k_size / 4;

// The decimal value right-aligned in width columns (width is at least its
// number of digits, and at most 16).
char* put_decimal_right(char* p, std::uint64_t value, std::size_t width) {
  char* const end = p + width;
  std::memcpy(p, k_spaces, 16);
  if (value <= 0xFFFFFFFFu) {
    decimal_before(end, static_cast<std::uint32_t>(value));
  } else {
    decimal_before(end, value);
  }
  return end;
}

char* put_two_digits(char* p, int value) {
  std::memcpy(p, number_text::k_digits.decimal + static_cast<std::size_t>(value) * 2, 2);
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

void text_writer::set_depth(std::size_t depth) {
  depth_ = depth;
  indent_ = 2 * std::min(depth_, k_max_depth);
}

void text_writer::open_input(const char* name) {
  open_block({nullptr, name != nullptr ? name : ""});
}

void text_writer::close_input() { close_block(); }

// Writes what format writes at the pointer it is given (room bytes at
// most), returning its end. The common case (room in the buffer) calls
// nothing, so it saves no registers.
template <typename Format>
inline void text_writer::put_formatted(std::size_t room, Format format) {
  if (out_.has_room(room)) {
    out_.commit(format(out_.reserve(room)));
    return;
  }
  put_formatted_after_flush(room, format);
}

// put_formatted without room: kept out of its common path.
template <typename Format>
[[gnu::noinline]] void text_writer::put_formatted_after_flush(std::size_t room, Format format) {
  out_.commit(format(out_.reserve(room)));
}

void text_writer::open_block(const dump_field& field) {
  const bool printed = field.label != nullptr;
  if (printed) {
    const field_form* form = field.form;
    if (form != nullptr && form->block_head_size != 0) {
      put_formatted(2 * k_room, [this, form](char* p) {
        std::memcpy(p, k_spaces, k_room);
        p += indent_;
        std::memcpy(p, form->block_head, k_room);
        return p + form->block_head_size;
      });
    } else {
      measured_block_line(field.label);
    }
    set_depth(depth_ + 1);
  }
  if (open_ < k_max_open) printed_[open_] = printed;
  ++open_;
}

// open_block's line for a label without a form, or too long for one.
void text_writer::measured_block_line(const char* label) {
  out_.put(k_spaces, indent_);
  out_.put(label, std::strlen(label));
  out_.put(" {\n", 3);
}

void text_writer::close_block() {
  // A close without its open is taken as closing a printed block.
  bool printed = true;
  if (open_ > 0) {
    --open_;
    if (open_ < k_max_open) printed = printed_[open_];
  }
  if (!printed) return;
  if (depth_ > 0) set_depth(depth_ - 1);
  put_formatted(k_room + 2, [this](char* p) {
    std::memcpy(p, k_spaces, k_room);
    p += indent_;
    p[0] = '}';
    p[1] = '\n';
    return p + 2;
  });
}

// Starts a value line (indent, label padded to 24 columns, tab) and returns
// where its value part goes, with room bytes free there. With a form, the
// indent and the head are copied as whole runs of 32 bytes, then the end
// moves to where they end: fixed-size copies cost less than exact ones.
inline char* text_writer::begin_line(const dump_field& field, std::size_t room) {
  const field_form* form = field.form;
  if (form == nullptr || form->line_head_size == 0) return begin_measured_line(field.label, room);
  char* p = out_.reserve(2 * k_room + room);
  std::memcpy(p, k_spaces, k_room);
  p += indent_;
  std::memcpy(p, form->line_head, k_room);
  return p + form->line_head_size;
}

// A value line whose value part format writes at the pointer it is given
// (room bytes at most), returning its end. The common case (a form, and
// room in the buffer) calls nothing, so it saves no registers.
template <typename Format>
inline void text_writer::line(const dump_field& field, std::size_t room, Format format) {
  const field_form* form = field.form;
  if (form != nullptr && form->line_head_size != 0 && out_.has_room(2 * k_room + room)) {
    char* p = out_.reserve(2 * k_room + room);
    std::memcpy(p, k_spaces, k_room);
    p += indent_;
    std::memcpy(p, form->line_head, k_room);
    out_.commit(format(p + form->line_head_size));
    return;
  }
  measured_line(field, room, format);
}

// line without a form or without room: kept out of line's common path.
template <typename Format>
[[gnu::noinline]] void text_writer::measured_line(const dump_field& field, std::size_t room,
                                                  Format format) {
  out_.commit(format(begin_line(field, room)));
}

// begin_line for a label without a form, or too long for one.
char* text_writer::begin_measured_line(const char* label, std::size_t room) {
  const std::size_t length = std::strlen(label);
  const std::size_t head = indent_ + std::max(length, k_label_width) + 1;
  if (head + k_room + room > output_buffer::k_size) {
    out_.put(k_spaces, indent_);
    out_.put(label, length);
    out_.put(k_spaces, k_label_width - std::min(length, k_label_width));
    out_.put('\t');
    return out_.reserve(room);
  }
  char* p = out_.reserve(head + k_room + room);
  std::memcpy(p, k_spaces, k_room);
  p += indent_;
  std::memcpy(p, k_spaces, k_room);
  std::memcpy(p, label, length);
  p += std::max(length, k_label_width);
  *p++ = '\t';
  return p;
}

// The u8, u16 and u32 lines: "0x" and digits hexadecimal digits
// right-aligned in ten columns, a space, the decimal value in twelve; a u32
// above 0x80000000 adds the value less 0x80000000 in a third column.
inline void text_writer::hex_and_decimal_line(const dump_field& field, std::uint32_t value,
                                              std::size_t digits) {
  line(field, k_value_room, [value, digits](char* p) {
    std::memcpy(p, k_spaces, 8);
    p += 8 - digits;
    p[0] = '0';
    p[1] = 'x';
    p = put_hex_fixed(p + 2, value, digits);
    std::memcpy(p, k_spaces, 16);
    p += 13;
    decimal_before(p, value);
    if (value > 0x80000000u) {
      std::memcpy(p, k_spaces, 16);
      p += 14;
      decimal_before(p, value - 0x80000000u);
    }
    *p++ = '\n';
    return p;
  });
}

void text_writer::u8(const dump_field& field, std::uint32_t value) {
  if (field.label != nullptr) hex_and_decimal_line(field, value & 0xFF, 2);
}

void text_writer::u16(const dump_field& field, std::uint32_t value) {
  if (field.label != nullptr) hex_and_decimal_line(field, value & 0xFFFF, 4);
}

void text_writer::u32(const dump_field& field, std::uint32_t value) {
  if (field.label != nullptr) hex_and_decimal_line(field, value, 8);
}

void text_writer::u64(const dump_field& field, std::uint64_t value) {
  if (field.label == nullptr) return;
  line(field, k_value_room, [value](char* p) {
    p[0] = '0';
    p[1] = 'x';
    p = put_hex_fixed(p + 2, value, 16);
    *p++ = ' ';
    std::memcpy(p, k_spaces, 8);
    p = put_decimal_right(p + 8, value, 16);
    *p++ = '\n';
    return p;
  });
}

void text_writer::time(const dump_field& field, std::uint32_t value) {
  if (field.label == nullptr) return;
  if (date_size_ == 0 || value != date_value_) keep_date(value);
  // The date goes straight into the line: the room holds its 32 bytes.
  line(field, k_value_room, [this, value](char* p) {
    p = put_decimal_right(p, value, 10);
    std::memcpy(p, k_spaces, 16);
    p += 13;
    std::memcpy(p, date_, sizeof date_);
    p += date_size_;
    *p++ = '\n';
    return p;
  });
}

// Formats value's date and keeps it, out of time's common path (a run of
// equal values), which then saves no registers.
void text_writer::keep_date(std::uint32_t value) {
  date_size_ = format_local_time(local_time_, value, date_);
  date_value_ = value;
}

void text_writer::text(const dump_field& field, const char* text, std::size_t size) {
  if (field.label == nullptr) return;
  if (text == nullptr) {
    text = "";
    size = 0;
  }
  if (size <= k_inline_text) {
    line(field, size + 1, [text, size](char* p) {
      p += number_text::copy_text(p, text, size);
      *p++ = '\n';
      return p;
    });
    return;
  }
  long_text_line(field, text, size);
}

// A text line whose text may not fit in the room of its line: kept out of
// text's common path, which then saves no registers.
void text_writer::long_text_line(const dump_field& field, const char* text, std::size_t size) {
  size = number_text::text_size(text, size);
  out_.commit(begin_line(field, 0));
  out_.put(text, size);
  out_.put('\n');
}

void text_writer::enumeration(const dump_field& field, std::uint32_t value,
                              const enumeration_table& table) {
  if (field.label == nullptr) return;
  value_name found = table.find(value);
  if (found.name == nullptr) found = {"Unrecognized item", 17, true};
  if (found.size <= k_short_text) {
    line(field, k_value_room, [value, found](char* p) {
      p = put_decimal(p, value);
      *p++ = ' ';
      p = put_short(p, found.name, found.size);
      *p++ = '\n';
      return p;
    });
    return;
  }
  long_name_line(field, value, found);
}

// An enumeration line whose name is long: kept out of enumeration's common
// path, which then saves no registers.
void text_writer::long_name_line(const dump_field& field, std::uint32_t value,
                                 const value_name& found) {
  char* p = begin_line(field, k_value_room);
  p = put_decimal(p, value);
  *p++ = ' ';
  out_.commit(p);
  out_.put(found.name, found.size);
  out_.put('\n');
}

void text_writer::flags(const dump_field& field, std::uint32_t value, const named_value* table) {
  if (field.label == nullptr) return;
  char* p = begin_line(field, k_value_room);
  char* const hex_start = p;
  p = put_hex(p, value, 1);
  // "%-8lx" then five spaces: the hex column is padded to 8 columns.
  const auto hex_length = static_cast<std::size_t>(p - hex_start);
  std::memcpy(p, k_spaces, 16);
  p += (hex_length < 8 ? 8 - hex_length : 0) + 5;
  out_.commit(p);

  // Short names go straight into room for as many as there are bits; a
  // long one stops that, and the rest go one by one.
  std::uint32_t remaining = value;
  bool first = true;
  const named_value* row = table;
  if (row != nullptr) {
    p = out_.reserve(k_flag_names_room);
    for (; row->name != nullptr && remaining != 0; ++row) {
      if ((row->value & remaining) == 0) continue;
      if (row->size > k_short_text) break;
      if (!first) {
        p[0] = ';';
        p[1] = ' ';
        p += 2;
      }
      first = false;
      p = put_short(p, row->name, row->size);
      remaining &= ~row->value;
    }
    out_.commit(p);
    for (; row->name != nullptr && remaining != 0; ++row) {
      if ((row->value & remaining) == 0) continue;
      if (!first) out_.put("; ", 2);
      first = false;
      out_.put(row->name, row->size);
      remaining &= ~row->value;
    }
  }
  p = out_.reserve(k_value_room);
  if (remaining != 0) {
    p[0] = '&';
    p[1] = ' ';
    p = put_hex(p + 2, remaining, 2);
  }
  *p++ = '\n';
  out_.commit(p);
}

}  // namespace guidedump
