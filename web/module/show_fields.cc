// show_fields: one show record as the rows of the page's table of it. The
// record's own dump routine runs through a writer that hands each line of
// the listing to the page as a row: the listing's label, its depth in the
// listing's blocks, the value in plain words and the number it is made of,
// so that the table has the listing's labels in the listing's order.
#include <emscripten.h>

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/be_cursor.h"
#include "common/message_sink.h"
#include "guidedump/core/dump_writer.h"
#include "guidedump/core/guide.h"
#include "guidedump/core/guide_dump.h"
#include "guidedump/core/records.h"

EM_JS(void, js_show_field,
      (int depth, const char* kind, const char* label, const char* value, std::size_t value_size,
       const char* raw, std::size_t raw_size),
      {
        Module.onShowField(depth, UTF8ToString(kind), UTF8ToString(label),
                           HEAPU8.slice(value, value + value_size), UTF8ToString(raw, raw_size));
      });

namespace {

using guidedump::dump_field;

// What a row is, for the page: "value", "block" (its rows follow, one
// deeper) or "time" (seconds since 1970, which the page writes as a date).
using row_kind = const char*;

class no_messages final : public orvane::message_sink {
 public:
  void report(orvane::message_kind, std::string_view) override {}
};

// A number as text, in decimal or hexadecimal.
std::string number_text(std::uint64_t value, bool hex) {
  char text[24];
  std::snprintf(text, sizeof text, hex ? "0x%" PRIx64 : "%" PRIu64, value);
  return text;
}

class field_rows_writer final : public guidedump::dump_writer {
 public:
  void open_input(const char*) override {}
  void close_input() override {}
  void open_block(const dump_field& field) override { open(field); }
  void close_block() override { close(); }
  void open_list(const dump_field& field) override { open(field); }
  void close_list() override { close(); }
  void absent(const dump_field&) override {}
  bool unread(const dump_field&) override { return true; }
  void u8(const dump_field& field, std::uint32_t value) override { number(field, value & 0xFFu); }
  void u16(const dump_field& field, std::uint32_t value) override {
    number(field, value & 0xFFFFu);
  }
  void u32(const dump_field& field, std::uint32_t value) override { number(field, value); }
  void u64(const dump_field& field, std::uint64_t value) override { number(field, value); }
  // The page writes the date in its time zone; the row holds the seconds.
  void time(const dump_field& field, std::uint32_t value) override {
    const std::string seconds = number_text(value, false);
    row(field, seconds, seconds, "time");
  }
  void text(const dump_field& field, const char* text, std::size_t size) override {
    std::size_t length = 0;
    while (length < size && text[length] != '\0') ++length;
    row(field, std::string_view(text, length), "");
  }
  void enumeration(const dump_field& field, std::uint32_t value,
                   const guidedump::enumeration_table& table) override {
    const guidedump::value_name name = table.find(value);
    const std::string raw = number_text(value, false);
    row(field, name.name != nullptr ? std::string_view(name.name, name.size) : "no name", raw);
  }
  void flags(const dump_field& field, std::uint32_t value,
             const guidedump::named_value* table) override {
    std::string names;
    std::uint32_t remaining = value;
    for (const guidedump::named_value* r = table; r != nullptr && r->name != nullptr; ++r) {
      if ((r->value & remaining) == 0) continue;
      if (!names.empty()) names += "; ";
      names.append(r->name, r->size);
      remaining &= ~r->value;
    }
    if (remaining != 0) {
      if (!names.empty()) names += "; ";
      names += "bits " + number_text(remaining, true) + " without a name";
    }
    row(field, names.empty() ? "none" : names, number_text(value, true));
  }
  int flush() override { return 0; }

 private:
  // The record's own block ("Orvane Show") holds the rows: it has none.
  void open(const dump_field& field) {
    if (field.label == nullptr || levels_ == 0) {
      ++levels_;
      return;
    }
    js_show_field(depth_, "block", field.label, "", 0, "", 0);
    ++depth_;
    labelled_ |= std::uint64_t{1} << levels_;
    ++levels_;
  }
  void close() {
    --levels_;
    if ((labelled_ >> levels_ & 1u) == 0) return;
    labelled_ &= ~(std::uint64_t{1} << levels_);
    --depth_;
  }
  void number(const dump_field& field, std::uint64_t value) {
    row(field, number_text(value, false), number_text(value, true));
  }
  void row(const dump_field& field, std::string_view value, std::string_view raw,
           row_kind kind = "value") {
    if (field.label == nullptr) return;
    js_show_field(depth_, kind, field.label, value.data(), value.size(), raw.data(), raw.size());
  }

  int depth_ = 0;
  // Which of the open blocks and lists have a line of their own.
  std::uint64_t labelled_ = 0;
  unsigned levels_ = 0;
};

}  // namespace

extern "C" {

// The rows of the show record of size bytes (444) to Module.onShowField, in
// the order the listing prints them. Returns 0, or -1 when size is short.
EMSCRIPTEN_KEEPALIVE int guidedump_show_fields(const std::uint8_t* bytes, std::size_t size) {
  if (size < guidedump::k_show_record_size) return -1;
  orvane::be_cursor cursor(bytes, guidedump::k_show_record_size);
  guidedump::show_record record{};
  no_messages messages;
  guidedump::parse_show_record(cursor, record, messages);
  field_rows_writer writer;
  guidedump::dump_show_record(writer, record);
  return 0;
}

}  // extern "C"
