/*
 * Turns calls made in file order into lines of text. enter and leave keep a running path that
 * begin_line puts before each key, and begin_line first writes the held messages whose offsets the
 * new line has reached. Each field method then adds its value after the pointer begin_line
 * returned and commits it. Messages still held after the last field come out only through
 * all_messages, which the caller must call before the next open_input drops them.
 */
#include "guidedump/core/map_writer.h"

#include <algorithm>
#include <cstring>

#include "guidedump/core/number_text.h"
#include "guidedump/core/text_encoding.h"
#include "guidedump/core/utc_time.h"

namespace guidedump {

namespace {

// Room for an offset, a size and their tabs; for a number, a time or an
// index and what goes around it.
constexpr std::size_t k_head_room = 48;
// A time needs the most of the fixed-size values: ten digits, a space, two quotes, twenty
// characters of timestamp and the newline, 34 in all.
constexpr std::size_t k_value_room = 48;

char* put_text(char* p, std::string_view text) {
  if (text.empty()) return p;  // an empty view may hold no pointer at all
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

}  // namespace

void map_writer::open_input(const char* name) {
  path_.clear();
  levels_.clear();
  held_.clear();
  message_text_.clear();
  next_held_ = 0;
  sorted_ = true;
  out_.put("# ");
  out_.put(name, std::strlen(name));
  out_.put('\n');
}

void map_writer::enter(std::string_view member) {
  levels_.push_back(path_.size());
  path_ += member;
  path_ += '.';
}

void map_writer::enter(std::string_view list, std::uint64_t index) {
  // The size is taken before anything is added, so leave can cut off the name, the index and the
  // dot in one step.
  levels_.push_back(path_.size());
  path_ += list;
  path_ += '[';
  char digits[24];
  path_.append(digits, number_text::put_decimal(digits, index));
  path_ += "].";
}

void map_writer::leave() {
  // Needs a matching enter: back and pop_back on an empty vector are undefined.
  path_.resize(levels_.back());
  levels_.pop_back();
}

void map_writer::hold_message(std::uint64_t at, std::string_view line) {
  // Comparing with the last message alone is enough: as long as no offset falls below the one
  // before it, the whole list is in order. Once cleared, the flag stays so until sort_messages
  // runs.
  if (!held_.empty() && at < held_.back().at) sorted_ = false;
  // A start and a size rather than a view, because message_text_ may move its characters when it
  // grows.
  held_.push_back({at, message_text_.size(), line.size()});
  message_text_ += line;
}

void map_writer::sort_messages() {
  // Messages before next_held_ are already written and must keep their places, or the index would
  // skip some and repeat others. The sort is stable so that messages of one offset stay in the
  // order they came.
  std::stable_sort(held_.begin() + static_cast<std::ptrdiff_t>(next_held_), held_.end(),
                   [](const held& a, const held& b) { return a.at < b.at; });
  sorted_ = true;
}

void map_writer::messages_up_to(std::uint64_t at) {
  if (!sorted_) sort_messages();
  while (next_held_ < held_.size() && held_[next_held_].at <= at)
    write_message(held_[next_held_++]);
}

void map_writer::all_messages() {
  if (!sorted_) sort_messages();
  while (next_held_ < held_.size()) write_message(held_[next_held_++]);
}

void map_writer::write_message(const held& message) {
  // The 4 covers the mark and its tab; the message itself may be of any length and goes through
  // put, after the commit.
  char* p = out_.reserve(k_head_room + 4);
  p = put_head(p, message.at, 0);
  *p++ = '!';
  *p++ = '\t';
  out_.commit(p);
  out_.put(message_text_.data() + message.start, message.size);
  out_.put('\n');
}

char* map_writer::put_head(char* p, std::uint64_t at, std::uint64_t size) {
  // In the paths variant nothing is written and p comes back unchanged, so callers need not ask
  // which variant they are in.
  if (!offsets_) return p;
  *p++ = '0';
  *p++ = 'x';
  // Past 4 GiB the offset takes the digits it needs.
  p = at <= 0xFFFFFFFFu ? number_text::put_hex_fixed(p, at, 8) : number_text::put_hex(p, at, 8);
  *p++ = '\t';
  if (size < 10) {
    *p++ = static_cast<char>('0' + size);
  } else {
    p = number_text::put_decimal(p, size);
  }
  *p++ = '\t';
  return p;
}

inline char* map_writer::begin_line(std::uint64_t at, std::uint64_t size, std::string_view key,
                                    std::uint64_t index, std::size_t extra) {
  // Has to come before the reserve below, since write_message reserves and commits in the same
  // buffer and a line half written would be mixed with it.
  if (next_held_ < held_.size()) messages_up_to(at);
  // The 24 covers an index of up to twenty digits, its two brackets and the tab before the value.
  char* p = out_.reserve(k_head_room + path_.size() + key.size() + 24 + extra);
  p = put_head(p, at, size);
  p = put_text(p, path_);
  p = put_text(p, key);
  if (index != k_no_index) {
    *p++ = '[';
    p = number_text::put_decimal(p, index);
    *p++ = ']';
  }
  *p++ = '\t';
  return p;
}

void map_writer::put_json(std::string_view bytes) {
  // Text that needs no escapes is copied straight between quotes, in exactly its size plus two;
  // anything else is built in scratch_ first, as its escaped length is not known beforehand.
  if (is_plain_json_text(bytes)) {
    char* p = out_.reserve(bytes.size() + 2);
    *p++ = '"';
    p = put_text(p, bytes);
    *p++ = '"';
    out_.commit(p);
    return;
  }
  scratch_.clear();
  append_json_string(scratch_, bytes);
  out_.put(scratch_);
}

void map_writer::number(std::uint64_t at, std::size_t size, std::string_view key,
                        std::uint64_t value, std::uint64_t index) {
  char* p = begin_line(at, size, key, index, k_value_room);
  p = number_text::put_decimal(p, value);
  *p++ = '\n';
  out_.commit(p);
}

void map_writer::big_number(std::uint64_t at, std::size_t size, std::string_view key,
                            std::uint64_t value) {
  char* p = begin_line(at, size, key, k_no_index, k_value_room);
  *p++ = '"';
  p = number_text::put_decimal(p, value);
  *p++ = '"';
  *p++ = '\n';
  out_.commit(p);
}

void map_writer::time(std::uint64_t at, std::string_view key, std::uint32_t value) {
  char* p = begin_line(at, 4, key, k_no_index, k_value_room);
  p = number_text::put_decimal(p, value);
  *p++ = ' ';
  *p++ = '"';
  p = put_utc_timestamp(p, value);
  *p++ = '"';
  *p++ = '\n';
  out_.commit(p);
}

void map_writer::enumeration(std::uint64_t at, std::size_t size, std::string_view key,
                             std::uint32_t value, const enumeration_table& table,
                             std::uint64_t index) {
  const value_name name = table.find(value);
  char* p = begin_line(at, size, key, index, k_value_room);
  p = number_text::put_decimal(p, value);
  *p++ = ' ';
  *p++ = '[';
  if (name.name == nullptr) {
    *p++ = ']';
    *p++ = '\n';
    out_.commit(p);
    return;
  }
  // What is written so far is committed first, because put_json makes its own reserve.
  out_.commit(p);
  put_json({name.name, name.size});
  out_.put("]\n");
}

// The names as the JSON form gives them: each row that shares a bit with
// what is left takes all of its bits.
void map_writer::flags(std::uint64_t at, std::size_t size, std::string_view key,
                       std::uint32_t value, const named_value* table) {
  char* p = begin_line(at, size, key, k_no_index, k_value_room);
  p = number_text::put_decimal(p, value);
  *p++ = ' ';
  *p++ = '[';
  out_.commit(p);
  std::uint32_t remaining = value;
  bool first = true;
  for (const named_value* row = table; row->name != nullptr && remaining != 0; ++row) {
    // Tested against what remains, not against value: for 6 with rows 2, 3 and 4, row 2 leaves 4,
    // row 3 shares no bit with that and is passed over, and row 4 is named. Bits without a row
    // show only in the number.
    if ((row->value & remaining) == 0) continue;
    if (!first) out_.put(',');
    first = false;
    if (row->plain) {
      out_.put('"');
      out_.put(row->name, row->size);
      out_.put('"');
    } else {
      put_json({row->name, row->size});
    }
    remaining &= ~row->value;
  }
  out_.put("]\n");
}

void map_writer::text(std::uint64_t at, std::string_view key, std::span<const std::uint8_t> bytes,
                      std::string_view shown, std::size_t hidden_from) {
  out_.commit(begin_line(at, bytes.size(), key, k_no_index, 0));
  put_json(shown);
  // hidden_from may lie past the end, when the text fills its field; subspan would be undefined
  // there, so it is held to the size and hidden is empty.
  const std::span<const std::uint8_t> hidden =
      bytes.subspan(hidden_from < bytes.size() ? hidden_from : bytes.size());
  // Plain zero padding adds nothing, but one byte that is not zero brings out the whole tail,
  // zeros included, so that its place can be counted.
  if (std::any_of(hidden.begin(), hidden.end(), [](std::uint8_t b) { return b != 0; })) {
    scratch_.assign(" +");
    append_hex(scratch_, {reinterpret_cast<const char*>(hidden.data()), hidden.size()});
    out_.put(scratch_);
  }
  out_.put('\n');
}

void map_writer::unclaimed(std::uint64_t at, std::uint64_t count,
                           std::span<const std::uint8_t> first) {
  // Two digits for each byte of first, which may be fewer than count; the number after them gives
  // the full count.
  char* p = begin_line(at, count, "(unclaimed)", k_no_index, 2 * first.size() + k_value_room);
  for (const std::uint8_t byte : first) {
    // The table holds two characters for each byte value in order, so 0xde is found at 444.
    std::memcpy(p, number_text::k_digits.hex + std::size_t{byte} * 2, 2);
    p += 2;
  }
  *p++ = ' ';
  p = number_text::put_decimal(p, count);
  *p++ = '\n';
  out_.commit(p);
}

}  // namespace guidedump
