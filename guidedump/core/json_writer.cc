#include "guidedump/core/json_writer.h"

#include <cstdint>
#include <cstring>

#include "guidedump/core/number_text.h"
#include "guidedump/core/text_encoding.h"
#include "guidedump/core/utc_time.h"

namespace guidedump {

namespace {

// Room for a number of up to 20 digits and the punctuation around it.
constexpr std::size_t k_number_room = 32;
// Names up to this long are written in the room reserved with their value.
constexpr std::size_t k_key_room = 48;
// Plain names up to this long are written in one reserved piece.
constexpr std::size_t k_short_name = 32;
// Room for the names of a bit set's 32 bits, each plain and short.
constexpr std::size_t k_flag_names_room = 32 * (k_short_name + 3);
// Texts up to this long are copied in the room reserved with their key.
constexpr std::size_t k_inline_text = output_buffer::k_size / 4;

char* put_literal(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

char* put_two_digits(char* p, std::uint32_t value) {
  std::memcpy(p, number_text::k_digits.decimal + value * 2, 2);
  return p + 2;
}

char* put_number(char* p, std::uint64_t value) { return number_text::put_decimal(p, value); }

// Whether a word of eight bytes holds one equal to c.
constexpr std::uint64_t k_ones = 0x0101010101010101u;
constexpr std::uint64_t k_highs = 0x8080808080808080u;
inline std::uint64_t has_byte(std::uint64_t word, unsigned char c) {
  const std::uint64_t x = word ^ (k_ones * c);
  return (x - k_ones) & ~x & k_highs;
}

inline bool plain_byte(char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

// The high bit of each of eight bytes that is not plain: below 0x20 (NUL
// included), above 0x7E, '"' or '\\'; exact for the first such byte in
// memory order. Adding 0x60 sets a byte's high bit from 0x20 on, adding 1
// from 0x7F on; a byte that has it already fails, and only such a byte
// carries into the next.
inline std::uint64_t not_plain(std::uint64_t w) {
  const std::uint64_t below_space = ~(w + k_ones * 0x60) & k_highs;
  const std::uint64_t above_tilde = (w + k_ones) & k_highs;
  return (w & k_highs) | below_space | above_tilde | has_byte(w, '"') | has_byte(w, '\\');
}

// Copies a text up to its first NUL byte, or size bytes, to out, eight
// bytes at a time, as long as it is plain (written unchanged between
// quotes); returns the end of the copy, or null at the first byte that
// is not plain. out has room for size bytes.
char* copy_plain_text(char* out, const char* text, std::size_t size) {
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text + i, 8);
    std::memcpy(out + i, &w, 8);
    const std::uint64_t odd = not_plain(w);
    if (odd != 0) {
      // The first byte flagged is exact: the text's end, or a byte to escape.
      std::size_t offset;
      if (!number_text::first_flagged(odd, offset)) break;
      return text[i + offset] == '\0' ? out + i + offset : nullptr;
    }
  }
  for (; i < size; ++i) {
    const char c = text[i];
    if (c == '\0') break;
    if (!plain_byte(c)) return nullptr;
    out[i] = c;
  }
  return out + i;
}

}  // namespace

json_writer::json_writer(output_buffer& out) : out_(out) {}

void json_writer::put_string(std::string_view bytes, const char* hex_key) {
  text_.clear();
  if (append_json_string(text_, bytes) || hex_key == nullptr) {
    out_.put(text_);
    return;
  }
  // Not UTF-8: the exact bytes beside the ISO-8859-1 reading.
  text_ += ",\"";
  text_ += hex_key;
  text_ += "_hex\":\"";
  append_hex(text_, bytes);
  text_ += '"';
  out_.put(text_);
}

void json_writer::open_input(const char* name) {
  if (closing_) end_object();
  levels_.assign(1, level{false, true});
  block_emitted_.clear();
  warnings_.clear();
  warnings_dropped_ = 0;
  error_.clear();
  has_error_ = false;
  input_open_ = true;
  out_.put("{\"source\":");
  put_string(name, "source");
}

void json_writer::close_input() {
  // A dump cut short still leaves a whole object.
  while (levels_.size() > 1) {
    out_.put(levels_.back().array ? ']' : '}');
    levels_.pop_back();
  }
  block_emitted_.clear();
  closing_ = true;
}

void json_writer::end_object() {
  out_.put(",\"warnings\":[");
  for (std::size_t i = 0; i < warnings_.size(); ++i) {
    if (i != 0) out_.put(',');
    put_string(warnings_[i], nullptr);
  }
  out_.put(']');
  if (warnings_dropped_ != 0) {
    char* p = out_.reserve(k_number_room + 20);
    p = put_literal(p, ",\"warnings_dropped\":");
    out_.commit(put_number(p, warnings_dropped_));
  }
  out_.put(",\"error\":");
  if (has_error_) {
    put_string(error_, nullptr);
  } else {
    out_.put("null");
  }
  out_.put("}\n");
  levels_.clear();
  warnings_.clear();
  input_open_ = false;
  closing_ = false;
}

void json_writer::keep_message(message_kind kind, std::string_view line) {
  if (!input_open_) return;
  if (kind == message_kind::warning) {
    if (warnings_.size() < k_kept_warnings) {
      warnings_.emplace_back(line);
    } else {
      ++warnings_dropped_;
    }
  } else if (kind == message_kind::error && !has_error_) {
    error_ = line;
    has_error_ = true;
  }
}

// The separator and, inside an object, the member's name, with room for
// extra bytes after them. The common cases (inside an array; a key of
// usual length) are written in one reserved piece.
inline char* json_writer::begin_member(const dump_field& f, std::size_t extra) {
  if (!levels_.empty()) {
    level& top = levels_.back();
    const bool separator = top.has_member;
    if (top.array) {
      top.has_member = true;
      char* p = out_.reserve(1 + extra);
      if (separator) *p++ = ',';
      return p;
    }
    const field_form* form = f.form;
    if (form != nullptr && form->member_head_size != 0) {
      top.has_member = true;
      char* p = out_.reserve(1 + field_form::k_room + extra);
      *p = ',';
      p += separator ? 1 : 0;
      std::memcpy(p, form->member_head, field_form::k_room);
      return p + form->member_head_size;
    }
    if (f.key != nullptr) {
      // Keys are the records' field names: plain ASCII, nothing to escape.
      const std::size_t key_size = std::strlen(f.key);
      if (key_size <= k_key_room) {
        top.has_member = true;
        char* p = out_.reserve(k_key_room + 4 + extra);
        if (separator) *p++ = ',';
        *p++ = '"';
        p = put_literal(p, {f.key, key_size});
        *p++ = '"';
        *p++ = ':';
        return p;
      }
    }
  }
  return begin_unusual_member(f, extra);
}

// A value outside any input, a key longer than usual, or a field without
// a key inside an object, which takes its label as its name, so that the
// object stays well formed.
char* json_writer::begin_unusual_member(const dump_field& f, std::size_t extra) {
  if (levels_.empty()) levels_.push_back(level{true, false});
  level& top = levels_.back();
  if (top.has_member) out_.put(',');
  top.has_member = true;
  if (top.array) return out_.reserve(extra);
  if (f.key != nullptr) {
    out_.put('"');
    out_.put(f.key, std::strlen(f.key));
  } else {
    put_string(f.label != nullptr ? f.label : "value", nullptr);
    out_.put(':');
    return out_.reserve(extra);
  }
  out_.put("\":");
  return out_.reserve(extra);
}

// A member whose value format writes at the pointer it is given (extra
// bytes at most), returning its end. The common cases (in an object, a
// field with its form; in an array; room in the buffer) call nothing, so
// they save no registers.
template <typename Format>
inline void json_writer::member(const dump_field& f, std::size_t extra, Format format) {
  if (!levels_.empty()) {
    level& top = levels_.back();
    const bool separator = top.has_member;
    const field_form* form = f.form;
    if (top.array) {
      if (out_.has_room(1 + extra)) {
        top.has_member = true;
        char* p = out_.reserve(1 + extra);
        *p = ',';
        out_.commit(format(p + (separator ? 1 : 0)));
        return;
      }
    } else if (form != nullptr && form->member_head_size != 0 &&
               out_.has_room(1 + field_form::k_room + extra)) {
      top.has_member = true;
      char* p = out_.reserve(1 + field_form::k_room + extra);
      *p = ',';
      p += separator ? 1 : 0;
      std::memcpy(p, form->member_head, field_form::k_room);
      out_.commit(format(p + form->member_head_size));
      return;
    }
  }
  measured_member(f, extra, format);
}

// member for the other cases: kept out of member's common path.
template <typename Format>
[[gnu::noinline]] void json_writer::measured_member(const dump_field& f, std::size_t extra,
                                                    Format format) {
  out_.commit(format(begin_member(f, extra)));
}

void json_writer::open_block(const dump_field& f) {
  // A block without a key directly inside an object adds no level: its
  // members belong to the object that holds it.
  const bool emits = f.key != nullptr || levels_.empty() || levels_.back().array;
  block_emitted_.push_back(emits);
  if (!emits) return;
  member(f, 1, [](char* p) {
    *p = '{';
    return p + 1;
  });
  levels_.push_back(level{false, false});
}

void json_writer::close_block() {
  if (block_emitted_.empty()) return;
  const bool emitted = block_emitted_.back();
  block_emitted_.pop_back();
  if (!emitted || levels_.size() <= 1) return;
  out_.put('}');
  levels_.pop_back();
}

void json_writer::open_list(const dump_field& f) {
  block_emitted_.push_back(true);
  member(f, 1, [](char* p) {
    *p = '[';
    return p + 1;
  });
  levels_.push_back(level{true, false});
}

void json_writer::close_list() {
  if (block_emitted_.empty()) return;
  block_emitted_.pop_back();
  if (levels_.size() <= 1) return;
  out_.put(']');
  levels_.pop_back();
}

void json_writer::absent(const dump_field& f) {
  out_.commit(put_literal(begin_member(f, 4), "null"));
}

bool json_writer::unread(const dump_field& f) {
  absent(f);
  return false;
}

void json_writer::number(const dump_field& f, std::uint64_t value) {
  member(f, k_number_room, [value](char* p) { return put_number(p, value); });
}

void json_writer::u8(const dump_field& f, std::uint32_t value) { number(f, value & 0xFFu); }
void json_writer::u16(const dump_field& f, std::uint32_t value) { number(f, value & 0xFFFFu); }
void json_writer::u32(const dump_field& f, std::uint32_t value) { number(f, value); }

void json_writer::u64(const dump_field& f, std::uint64_t value) {
  member(f, k_number_room, [value](char* p) {
    *p++ = '"';
    p = put_number(p, value);
    *p++ = '"';
    return p;
  });
}

// The date parts of stamps are kept for the last days written, one day in
// each of k_stamp_days slots: a snapshot's times fall on few days, and the
// calendar costs more than the copy.
void json_writer::time(const dump_field& f, std::uint32_t value) {
  const std::uint32_t day = value / 86400;
  stamp_date& date = stamp_dates_[day % k_stamp_days];
  if (day != date.day) {
    char stamp[20];
    put_utc_timestamp(stamp, static_cast<std::uint64_t>(day) * 86400);
    std::memcpy(date.text, stamp, sizeof date.text);
    date.day = day;
  }
  const std::uint32_t in_day = value % 86400;
  const char* const day_text = date.text;
  member(f, 64, [value, in_day, day_text](char* p) {
    p = put_literal(p, "{\"epoch\":");
    // Most times have ten digits: those need no count.
    if (value >= 1000000000) {
      p += 10;
      number_text::decimal_before(p, value);
    } else {
      p = put_number(p, value);
    }
    p = put_literal(p, ",\"utc\":\"");
    std::memcpy(p, day_text, sizeof stamp_date::text);
    p += sizeof stamp_date::text;
    p = put_two_digits(p, in_day / 3600);
    *p++ = ':';
    p = put_two_digits(p, in_day / 60 % 60);
    *p++ = ':';
    p = put_two_digits(p, in_day % 60);
    return put_literal(p, "Z\"}");
  });
}

void json_writer::text(const dump_field& f, const char* text, std::size_t size) {
  const bool in_array = !levels_.empty() && levels_.back().array;
  if (size <= k_inline_text) {
    // A text that is not plain leaves its member begun, for put_string.
    bool plain = true;
    member(f, size + 2, [text, size, &plain](char* p) {
      *p = '"';
      char* const end = copy_plain_text(p + 1, text, size);
      if (end == nullptr) {
        plain = false;
        return p;
      }
      *end = '"';
      return end + 1;
    });
    if (plain) return;
  } else {
    out_.commit(begin_member(f, 0));
  }
  put_string(field_text(text, size), in_array ? nullptr : f.key);
}

void json_writer::put_name(const char* name, std::size_t size, bool plain) {
  if (name == nullptr) {
    out_.put("null");
    return;
  }
  if (plain && size <= k_short_name) {
    char* p = out_.reserve(k_short_name + 3);
    *p++ = '"';
    p = number_text::put_short(p, name, size);
    *p++ = '"';
    out_.commit(p);
    return;
  }
  put_string({name, size}, nullptr);
}

void json_writer::enumeration(const dump_field& f, std::uint32_t value,
                              const enumeration_table& table) {
  const value_name name = table.find(value);
  if (name.name == nullptr || (name.plain && name.size <= k_short_name)) {
    member(f, k_number_room + k_short_name + 16, [value, name](char* p) {
      p = put_literal(p, "{\"value\":");
      p = put_number(p, value);
      if (name.name == nullptr) return put_literal(p, ",\"name\":null}");
      p = put_literal(p, ",\"name\":\"");
      p = number_text::put_short(p, name.name, name.size);
      return put_literal(p, "\"}");
    });
    return;
  }
  char* p = begin_member(f, k_number_room);
  p = put_literal(p, "{\"value\":");
  p = put_number(p, value);
  p = put_literal(p, ",\"name\":");
  out_.commit(p);
  put_name(name.name, name.size, name.plain);
  out_.put('}');
}

// The names as the listing gives them: each row that shares a bit with
// what is left takes all of its bits; the bits no row took are "unknown".
// Plain short names are written straight into room for as many as there
// are bits; a name that is not stops that, and the rest go one by one.
void json_writer::flags(const dump_field& f, std::uint32_t value, const named_value* table) {
  char* p = begin_member(f, k_number_room);
  p = put_literal(p, "{\"value\":");
  p = put_number(p, value);
  p = put_literal(p, ",\"names\":[");
  out_.commit(p);
  std::uint32_t remaining = value;
  bool first = true;
  const named_value* row = table;
  p = out_.reserve(k_flag_names_room);
  for (; row->name != nullptr && remaining != 0; ++row) {
    if ((row->value & remaining) == 0) continue;
    if (!row->plain || row->size > k_short_name) break;
    if (!first) *p++ = ',';
    first = false;
    *p++ = '"';
    p = number_text::put_short(p, row->name, row->size);
    *p++ = '"';
    remaining &= ~row->value;
  }
  out_.commit(p);
  for (; row->name != nullptr && remaining != 0; ++row) {
    if ((row->value & remaining) == 0) continue;
    if (!first) out_.put(',');
    first = false;
    put_name(row->name, row->size, row->plain);
    remaining &= ~row->value;
  }
  p = out_.reserve(k_number_room);
  p = put_literal(p, "],\"unknown\":");
  p = put_number(p, remaining);
  *p++ = '}';
  out_.commit(p);
}

int json_writer::flush() {
  if (closing_) end_object();
  return out_.flush();
}

}  // namespace guidedump
