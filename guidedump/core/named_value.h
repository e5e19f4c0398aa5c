#pragma once
// A named-value table: rows of a value and its name, searched in order and
// ended by a row whose name is null (value 0xFFFFFFFF by convention, never
// compared). Writers print enumerations and bit sets through them.

#include <cstddef>
#include <cstdint>

namespace guidedump {

// The row's name's length is measured once, when the row is made (at
// compile time for the constant tables), so that no writer measures it.
struct named_value {
  constexpr named_value() = default;
  constexpr named_value(std::uint32_t row_value, const char* row_name)
      : value(row_value), name(row_name), size(length(row_name)), plain(is_plain(row_name)) {}

  std::uint32_t value = 0;
  const char* name = nullptr;
  std::size_t size = 0;  // of name
  bool plain = false;    // printable ASCII without '"' or '\\': written as it is in every form

 private:
  static constexpr std::size_t length(const char* text) {
    std::size_t n = 0;
    if (text != nullptr) {
      while (text[n] != '\0') ++n;
    }
    return n;
  }
  static constexpr bool is_plain(const char* text) {
    if (text == nullptr) return false;
    for (; *text != '\0'; ++text) {
      if (*text < 0x20 || *text > 0x7E || *text == '"' || *text == '\\') return false;
    }
    return true;
  }
};

// The name an enumeration gives a value, with what the writers want of it.
struct value_name {
  const char* name = nullptr;  // null: no row has the value
  std::size_t size = 0;        // of name
  bool plain = false;  // printable ASCII without '"' or '\\': written as it is in every form
};

// An enumeration: its rows, looked up by equality, and beside them the name
// of every value below 256 (the genre table alone has 176 rows), built from
// the rows when the table is made, so that no look-up walks them.
class enumeration_table {
 public:
  // rows may be null: no value has a name.
  constexpr explicit enumeration_table(const named_value* rows) : rows_(rows) {
    if (rows == nullptr) return;
    bool named[256] = {};
    for (const named_value* row = rows; row->name != nullptr; ++row) {
      if (row->value < 256 && !named[row->value]) {
        named[row->value] = true;
        by_value_[row->value] = name_of(*row);
      }
    }
  }

  const named_value* rows() const { return rows_; }

  // The name of the first row equal to value; a null name when none is.
  constexpr value_name find(std::uint32_t value) const {
    if (value < 256) return by_value_[value];
    if (rows_ == nullptr) return {};
    const named_value* row = rows_;
    while (row->name != nullptr && row->value != value) ++row;
    return name_of(*row);
  }

 private:
  static constexpr value_name name_of(const named_value& row) {
    if (row.name == nullptr) return {};
    return {row.name, row.size, row.plain};
  }

  const named_value* rows_;
  value_name by_value_[256] = {};
};

}  // namespace guidedump
