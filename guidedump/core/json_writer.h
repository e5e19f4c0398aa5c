#pragma once
// The JSON form of the dump: one JSON object per input, each on one line
// (JSON Lines), written as the dump routines walk the records, so it needs
// no more memory than the listing.
//
//   {"source": NAME, <the records' members>, "warnings": [...],
//    "warnings_dropped": N (only when not 0), "error": null}
//
// A block is an object, a list an array, an absent record null. Numbers
// are JSON numbers, except 64-bit values, which are decimal strings (a JSON
// reader's numbers are doubles). Enumerations are {"value", "name"}, bit
// sets {"value", "names", "unknown"}, times {"epoch", "utc"}. A text that is
// not UTF-8 is read as ISO-8859-1 and its bytes are added as "<key>_hex".

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "guidedump/core/dump_writer.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/output_buffer.h"

namespace guidedump {

class json_writer final : public dump_writer {
 public:
  explicit json_writer(output_buffer& out);

  void open_input(const char* name) override;
  void close_input() override;
  void open_block(const dump_field& f) override;
  void close_block() override;
  void open_list(const dump_field& f) override;
  void close_list() override;
  void absent(const dump_field& f) override;
  bool unread(const dump_field& f) override;
  void u8(const dump_field& f, std::uint32_t value) override;
  void u16(const dump_field& f, std::uint32_t value) override;
  void u32(const dump_field& f, std::uint32_t value) override;
  void u64(const dump_field& f, std::uint64_t value) override;
  void time(const dump_field& f, std::uint32_t value) override;
  void text(const dump_field& f, const char* text, std::size_t size) override;
  void enumeration(const dump_field& f, std::uint32_t value,
                   const enumeration_table& table) override;
  void flags(const dump_field& f, std::uint32_t value, const named_value* table) override;
  int flush() override;

  // The soft checks that an input's "warnings" keeps; the count of the rest
  // is its "warnings_dropped", so that a damaged input's object, and the
  // memory that holds it, stay bounded.
  static constexpr std::size_t k_kept_warnings = 1000;

  // Keeps a message for the input's "warnings" (soft checks, the first
  // k_kept_warnings of them) or "error" (the first parse or read error). A message that comes after
  // close_input, before the next input opens or the output is flushed,
  // still belongs to the input just closed (the driver says why a file
  // could not be read once its block is closed). Notes, and messages while
  // no input is open, are not kept.
  void keep_message(message_kind kind, std::string_view line);

 private:
  struct level {
    bool array;
    bool has_member;
  };
  // Writes the separator and the member's name; returns where its value
  // goes, with room for extra bytes, which the caller commits.
  char* begin_member(const dump_field& f, std::size_t extra);
  template <typename Format>
  void member(const dump_field& f, std::size_t extra, Format format);
  template <typename Format>
  void measured_member(const dump_field& f, std::size_t extra, Format format);
  char* begin_unusual_member(const dump_field& f, std::size_t extra);
  void number(const dump_field& f, std::uint64_t value);
  // A JSON string by the text rule, then, when the bytes are not UTF-8 and
  // hex_key is given, the member "<hex_key>_hex" with the bytes.
  void put_string(std::string_view bytes, const char* hex_key);
  // A table row's name (null for none), written as it is when plain.
  void put_name(const char* name, std::size_t size, bool plain);
  void end_object();

  output_buffer& out_;
  std::string text_;           // a text being escaped
  std::vector<level> levels_;  // the open objects and arrays, innermost last
  // For each open block or list: whether it opened a level (bytes, not
  // bits: they are pushed and popped for every record).
  std::vector<unsigned char> block_emitted_;
  bool input_open_ = false;
  bool closing_ = false;  // closed, but its warnings and error not yet written
  std::vector<std::string> warnings_;
  std::size_t warnings_dropped_ = 0;
  std::string error_;
  bool has_error_ = false;
  // Days (since 1970-01-01) of times written, with their stamps' date
  // part, "YYYY-MM-DDT"; a day is kept in the slot of its remainder.
  struct stamp_date {
    std::uint32_t day = 0xFFFFFFFF;  // none: no 32-bit time falls on it
    char text[11] = {};
  };
  static constexpr std::size_t k_stamp_days = 64;
  stamp_date stamp_dates_[k_stamp_days];
};

}  // namespace guidedump
