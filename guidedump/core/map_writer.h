#pragma once
// The lines of the byte map (--map): for each input "# NAME", then one line
// per field in file order, tab-separated:
//
//   OFFSET  SIZE  PATH  VALUE
//
// OFFSET is "0x" and at least eight hexadecimal digits from the start of
// the input, SIZE the field's bytes in decimal, PATH the field's place in
// the JSON form's objects, VALUE the field's value as the JSON form writes
// it (a time and a named value followed by their other half). A message
// is the line "OFFSET 0 ! MESSAGE" before the first line at or after its
// offset; bytes no record holds are "(unclaimed)" with their first 16
// bytes in hexadecimal and their count. Without offsets (--map=paths) the
// lines lose their first two columns.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "guidedump/core/named_value.h"
#include "guidedump/core/output_buffer.h"

namespace guidedump {

class map_writer {
 public:
  map_writer(output_buffer& out, bool offsets) : out_(out), offsets_(offsets) {}

  // "# NAME"; forgets the messages of the input before.
  void open_input(const char* name);

  // The path's levels: a record ("header" adds "header.") and an element of
  // a list ("shows", 41 adds "shows[41].").
  void enter(std::string_view member);
  void enter(std::string_view list, std::uint64_t index);
  void leave();

  // A message made at offset at, written before the first line that starts
  // there or later. Messages are written in the order of their offsets,
  // those of one offset in the order they came.
  void hold_message(std::uint64_t at, std::string_view line);
  // Writes every message held for offsets up to at, or all of them.
  void messages_up_to(std::uint64_t at);
  void all_messages();

  // Fields. key is the field's name in its record; index, when given, makes
  // it an element of the list key ("genre[2]").
  static constexpr std::uint64_t k_no_index = ~std::uint64_t{0};
  void number(std::uint64_t at, std::size_t size, std::string_view key, std::uint64_t value,
              std::uint64_t index = k_no_index);
  // A 64-bit number: a JSON string of its digits, as the JSON form has it.
  void big_number(std::uint64_t at, std::size_t size, std::string_view key, std::uint64_t value);
  // Seconds since 1970 UTC, then the UTC time as a JSON string.
  void time(std::uint64_t at, std::string_view key, std::uint32_t value);
  // The number, then the name of the first equal row as a JSON array
  // (empty when no row has it).
  void enumeration(std::uint64_t at, std::size_t size, std::string_view key, std::uint32_t value,
                   const enumeration_table& table, std::uint64_t index = k_no_index);
  // The number, then the names of its bits as the JSON form gives them.
  void flags(std::uint64_t at, std::size_t size, std::string_view key, std::uint32_t value,
             const named_value* table);
  // A text field of the bytes of bytes: shown, what the JSON form has, as
  // a JSON string, then, when one of the bytes from hidden_from on (those
  // that the string does not show) is not zero, " +" and those bytes in
  // hexadecimal.
  void text(std::uint64_t at, std::string_view key, std::span<const std::uint8_t> bytes,
            std::string_view shown, std::size_t hidden_from);
  // Bytes that no record holds.
  void unclaimed(std::uint64_t at, std::uint64_t count, std::span<const std::uint8_t> first);

  int flush() { return out_.flush(); }

 private:
  struct held {
    std::uint64_t at;
    std::size_t start;  // in message_text_
    std::size_t size;
  };
  // Writes the line's first columns and returns where its value goes, with
  // room for extra bytes after it.
  char* begin_line(std::uint64_t at, std::uint64_t size, std::string_view key, std::uint64_t index,
                   std::size_t extra);
  char* put_head(char* p, std::uint64_t at, std::uint64_t size);
  void write_message(const held& message);
  void sort_messages();
  void put_json(std::string_view bytes);

  output_buffer& out_;
  bool offsets_;
  std::string path_;                 // "shows[41].channel." and so on
  std::vector<std::size_t> levels_;  // the path's size before each level
  std::vector<held> held_;
  std::string message_text_;
  std::size_t next_held_ = 0;  // the first message not yet written
  bool sorted_ = true;
  std::string scratch_;
};

}  // namespace guidedump
