#pragma once
// The fixed parts of a field's lines, built at compile time from its names:
// what the listing writes before a value or opens a block with, and what the
// JSON writes before a member's value. A writer copies them as one run of
// known length instead of measuring and padding the names on every line.

#include <cstddef>
#include <cstdint>

namespace guidedump {

// A name given as a template argument: a string literal, or nullptr for none.
template <std::size_t N>
struct field_name {
  char text[N] = {};
  bool null = false;
  constexpr field_name(const char (&name)[N]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
  }
  constexpr field_name(std::nullptr_t) : null(true) {}  // NOLINT: implicit by design
  constexpr const char* get() const { return null ? nullptr : text; }
};
field_name(std::nullptr_t)->field_name<1>;

struct field_form {
  // Every part is copied as a run of this many bytes, whatever its length.
  static constexpr std::size_t k_room = 32;
  // The listing's label column: labels are padded with spaces to this width.
  static constexpr std::size_t k_label_width = 24;

  // The listing's value line: the label padded to its column, and a tab.
  char line_head[k_room] = {};
  // The listing's block line: the label, " {" and a newline.
  char block_head[k_room] = {};
  // The JSON member: the key in quotes, and a colon.
  char member_head[k_room] = {};
  // Their lengths: 0 when the name is null or the part is longer than k_room,
  // for which the writers measure the names as they go.
  std::uint8_t line_head_size = 0;
  std::uint8_t block_head_size = 0;
  std::uint8_t member_head_size = 0;

  template <std::size_t K, std::size_t L>
  constexpr field_form(const field_name<K>& key_name, const field_name<L>& label_name) {
    // The names are read from their arrays, with no test of a pointer,
    // which some compilers' checking builds cannot evaluate at compile time.
    const char* const key = key_name.text;
    const char* const label = label_name.text;
    const std::size_t label_size = length(label);
    if (!label_name.null) {
      const std::size_t line = (label_size > k_label_width ? label_size : k_label_width) + 1;
      if (line <= k_room) {
        fill(line_head, ' ', 0, k_room);
        copy(line_head, label, 0, label_size);
        line_head[line - 1] = '\t';
        line_head_size = static_cast<std::uint8_t>(line);
      }
      if (label_size + 3 <= k_room) {
        copy(block_head, label, 0, label_size);
        copy(block_head, " {\n", label_size, 3);
        block_head_size = static_cast<std::uint8_t>(label_size + 3);
      }
    }
    if (!key_name.null) {
      const std::size_t key_size = length(key);
      if (key_size + 3 <= k_room) {
        member_head[0] = '"';
        copy(member_head, key, 1, key_size);
        copy(member_head, "\":", key_size + 1, 2);
        member_head_size = static_cast<std::uint8_t>(key_size + 3);
      }
    }
  }

 private:
  static constexpr std::size_t length(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
  }
  static constexpr void copy(char* to, const char* from, std::size_t at, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) to[at + i] = from[i];
  }
  static constexpr void fill(char* to, char c, std::size_t at, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) to[at + i] = c;
  }
};

}  // namespace guidedump
