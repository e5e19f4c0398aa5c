#pragma once
// Looks up the name of an enumeration's value directly instead of row by
// row (the genre table alone has 176 rows): for each table seen, the first
// row of each value below 256 is kept in an index, as whatever the writer
// wants of it (Name, made from the row by make). Enumeration tables are
// constant data: their rows never change while the index lives.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "guidedump/core/named_value.h"

template <typename Name>
class enumeration_index {
 public:
  enumeration_index() : tables_(new indexed_table[k_tables]) {}

  // What make gives for the first row of table equal to value, or for the
  // no-name row at its end when none is equal.
  template <typename Make>
  Name find(std::uint32_t value, const named_value* table, Make make) {
    if (value < 256) {
      for (std::size_t i = 0; i < k_tables; ++i) {
        indexed_table& index = tables_[i];
        if (index.rows == table) return index.names[value];
        if (index.rows != nullptr) continue;
        // First use of this table: the first row of each value names it.
        index.rows = table;
        const named_value* end = table;
        while (end->name != nullptr) ++end;
        for (Name& name : index.names) name = make(*end);
        bool named[256] = {};
        for (const named_value* row = table; row != end; ++row) {
          if (row->value < 256 && !named[row->value]) {
            named[row->value] = true;
            index.names[row->value] = make(*row);
          }
        }
        return index.names[value];
      }
    }
    const named_value* row = table;
    while (row->name != nullptr && row->value != value) ++row;
    return make(*row);
  }

 private:
  static constexpr std::size_t k_tables = 16;
  struct indexed_table {
    const named_value* rows = nullptr;
    Name names[256] = {};
  };
  std::unique_ptr<indexed_table[]> tables_;
};
