#pragma once
// The dump writer: the operations through which every dump routine prints
// a record, whatever the output form. Each implementation is one form (the
// text listing; JSON; nothing, for the forms without a listing); the
// output form chooses one, and the dump routines never know which.
//
// Every operation carries the field's names: its key, the snake_case name
// of the field in the records ("num_channels_1", "keywords"), and its
// label in the listing ("Num Channels #1", "Keywrods"). The dump routines
// are given the writer they print through.

#include <cstddef>
#include <cstdint>

#include "guidedump/core/field_form.h"
#include "guidedump/core/named_value.h"

namespace guidedump {

// key: the field's name in the records; null when the thing adds no level
// of its own (its members belong to the enclosing record). Inside a list
// the key is not used. label: the listing's label; null when the listing
// has no line for it (for a block or a list: no opening and closing lines,
// its contents still print by their own labels). form: the fixed parts of
// the field's lines, built from the same names, or null, for names made as
// the dump runs (the writers then measure them).
struct dump_field {
  const char* key;
  const char* label;
  const field_form* form = nullptr;
};

// The field of the names Key and Label (string literals, or nullptr for
// none) with its form, both built when the program is compiled:
// w.u32(field<"struct_size", "Struct Size">, value).
template <field_name Key, field_name Label>
inline constexpr field_form k_field_form{Key, Label};
template <field_name Key, field_name Label>
inline constexpr dump_field field{Key.get(), Label.get(), &k_field_form<Key, Label>};

// Fields are passed by reference: a field<...> is then one address in a
// register, where a copy would be built on the stack for every line.
class dump_writer {
 public:
  virtual ~dump_writer() = default;

  // One input: a file named on the command line, or standard input.
  virtual void open_input(const char* name) = 0;
  virtual void close_input() = 0;
  // A record.
  virtual void open_block(const dump_field& field) = 0;
  virtual void close_block() = 0;
  // Repeated records, in file order.
  virtual void open_list(const dump_field& field) = 0;
  virtual void close_list() = 0;
  // A record that holds nothing (an empty channel or program record, parts
  // or movie data whose flag is clear): the listing leaves it out.
  virtual void absent(const dump_field& field) = 0;
  // A section of the snapshot that was never read (the input ended or
  // failed before it). Returns whether the caller still dumps it, as its
  // zero-filled record: the listing shows it so, as it always has; the
  // JSON writes null and returns false.
  virtual bool unread(const dump_field& field) = 0;

  virtual void u8(const dump_field& field, std::uint32_t value) = 0;   // low 8 bits only
  virtual void u16(const dump_field& field, std::uint32_t value) = 0;  // low 16 bits only
  virtual void u32(const dump_field& field, std::uint32_t value) = 0;
  virtual void u64(const dump_field& field, std::uint64_t value) = 0;
  // Seconds since 1970-01-01 00:00:00 UTC.
  virtual void time(const dump_field& field, std::uint32_t value) = 0;
  // Text up to its first NUL byte or size bytes, whichever comes first.
  virtual void text(const dump_field& field, const char* text, std::size_t size) = 0;
  // A value named by the first equal row of table.
  virtual void enumeration(const dump_field& field, std::uint32_t value,
                           const enumeration_table& table) = 0;
  // A bit set named row by row through table.
  virtual void flags(const dump_field& field, std::uint32_t value, const named_value* table) = 0;

  // Hands everything written so far to the output. Returns 0, or the error
  // number of the first write that failed.
  virtual int flush() = 0;
};

}  // namespace guidedump
