#include "guidedump/json_writer.h"

#include <charconv>

#include "guidedump/text_encoding.h"
#include "guidedump/utc_time.h"

namespace {

// Pieces of this size or more are handed to the output buffer.
constexpr std::size_t k_hand_over_size = 1 << 14;

}  // namespace

json_writer::json_writer(output_buffer& out) : out_(out) {}

void json_writer::hand_over_if_large() {
  if (line_.size() >= k_hand_over_size) {
    out_.put(line_);
    line_.clear();
  }
}

void json_writer::open_input(const char* name) {
  if (closing_) end_object();
  levels_.assign(1, level{false, true});
  block_emitted_.clear();
  warnings_.clear();
  error_.clear();
  has_error_ = false;
  input_open_ = true;
  line_ += "{\"source\":";
  const std::string_view source = name;
  if (!append_json_string(line_, source)) {
    line_ += ",\"source_hex\":\"";
    append_hex(line_, source);
    line_ += '"';
  }
}

void json_writer::close_input() {
  // A dump cut short still leaves a whole object.
  while (levels_.size() > 1) {
    line_ += levels_.back().array ? ']' : '}';
    levels_.pop_back();
  }
  block_emitted_.clear();
  closing_ = true;
}

void json_writer::end_object() {
  line_ += ",\"warnings\":[";
  for (std::size_t i = 0; i < warnings_.size(); ++i) {
    if (i != 0) line_ += ',';
    append_json_string(line_, warnings_[i]);
  }
  line_ += "],\"error\":";
  if (has_error_) {
    append_json_string(line_, error_);
  } else {
    line_ += "null";
  }
  line_ += "}\n";
  levels_.clear();
  warnings_.clear();
  input_open_ = false;
  closing_ = false;
  out_.put(line_);
  line_.clear();
}

void json_writer::keep_message(message_kind kind, std::string_view line) {
  if (!input_open_) return;
  if (kind == message_kind::soft_check) {
    warnings_.emplace_back(line);
  } else if ((kind == message_kind::parse_error || kind == message_kind::read_error) && !has_error_) {
    error_ = line;
    has_error_ = true;
  }
}

// The separator and, inside an object, the member's name. A field without
// a key inside an object takes its label as its name, so that the object
// stays well formed.
void json_writer::begin_member(dump_field f) {
  if (levels_.empty()) levels_.push_back(level{true, false});  // a value outside any input
  level& top = levels_.back();
  if (top.has_member) line_ += ',';
  top.has_member = true;
  if (top.array) return;
  const char* key = f.key != nullptr ? f.key : f.label != nullptr ? f.label : "value";
  append_json_string(line_, key);
  line_ += ':';
}

void json_writer::number(std::uint64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  line_.append(digits, result.ptr);
}

void json_writer::open_block(dump_field f) {
  // A block without a key directly inside an object adds no level: its
  // members belong to the object that holds it.
  const bool emits = f.key != nullptr || levels_.empty() || levels_.back().array;
  block_emitted_.push_back(emits);
  if (!emits) return;
  begin_member(f);
  line_ += '{';
  levels_.push_back(level{false, false});
}

void json_writer::close_block() {
  if (block_emitted_.empty()) return;
  const bool emitted = block_emitted_.back();
  block_emitted_.pop_back();
  if (!emitted || levels_.size() <= 1) return;
  line_ += '}';
  levels_.pop_back();
  hand_over_if_large();
}

void json_writer::open_list(dump_field f) {
  block_emitted_.push_back(true);
  begin_member(f);
  line_ += '[';
  levels_.push_back(level{true, false});
}

void json_writer::close_list() {
  if (block_emitted_.empty()) return;
  block_emitted_.pop_back();
  if (levels_.size() <= 1) return;
  line_ += ']';
  levels_.pop_back();
  hand_over_if_large();
}

void json_writer::absent(dump_field f) {
  begin_member(f);
  line_ += "null";
}

void json_writer::u8(dump_field f, std::uint32_t value) {
  begin_member(f);
  number(value & 0xFFu);
}

void json_writer::u16(dump_field f, std::uint32_t value) {
  begin_member(f);
  number(value & 0xFFFFu);
}

void json_writer::u32(dump_field f, std::uint32_t value) {
  begin_member(f);
  number(value);
}

void json_writer::u64(dump_field f, std::uint64_t value) {
  begin_member(f);
  line_ += '"';
  number(value);
  line_ += '"';
}

void json_writer::time(dump_field f, std::uint32_t value) {
  begin_member(f);
  line_ += "{\"epoch\":";
  number(value);
  line_ += ",\"utc\":\"";
  line_ += utc_timestamp(value);
  line_ += "\"}";
}

void json_writer::text(dump_field f, const char* text, std::size_t size) {
  begin_member(f);
  const std::string_view bytes = field_text(text, size);
  if (append_json_string(line_, bytes) || levels_.back().array || f.key == nullptr) return;
  // Not UTF-8: the exact bytes beside the ISO-8859-1 reading.
  line_ += ",\"";
  line_ += f.key;
  line_ += "_hex\":\"";
  append_hex(line_, bytes);
  line_ += '"';
}

void json_writer::enumeration(dump_field f, std::uint32_t value, const named_value* table) {
  begin_member(f);
  line_ += "{\"value\":";
  number(value);
  line_ += ",\"name\":";
  const named_value* row = table;
  while (row->name != nullptr && row->value != value) ++row;
  if (row->name != nullptr) {
    append_json_string(line_, row->name);
  } else {
    line_ += "null";
  }
  line_ += '}';
}

// The names as the listing gives them: each row that shares a bit with
// what is left takes all of its bits; the bits no row took are "unknown".
void json_writer::flags(dump_field f, std::uint32_t value, const named_value* table) {
  begin_member(f);
  line_ += "{\"value\":";
  number(value);
  line_ += ",\"names\":[";
  std::uint32_t remaining = value;
  bool first = true;
  for (const named_value* row = table; row->name != nullptr && remaining != 0; ++row) {
    if ((row->value & remaining) == 0) continue;
    if (!first) line_ += ',';
    first = false;
    append_json_string(line_, row->name);
    remaining &= ~row->value;
  }
  line_ += "],\"unknown\":";
  number(remaining);
  line_ += '}';
}

int json_writer::flush() {
  if (closing_) end_object();
  out_.put(line_);
  line_.clear();
  return out_.flush();
}
