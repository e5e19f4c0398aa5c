#pragma once
// The dump writer: the operations through which every dump routine prints
// a record, whatever the output form. Each implementation is one form (the
// text listing; JSON); the program chooses one at start, and the dump
// routines never know which.
//
// Every operation carries the field's names: its key, the snake_case name
// of the field in the records ("num_channels_1", "keywords"), and its
// label in the listing ("Num Channels #1", "Keywrods").

#include <cstddef>
#include <cstdint>

#include "guidedump/core/named_value.h"

// key: the field's name in the records; null when the thing adds no level
// of its own (its members belong to the enclosing record). Inside a list
// the key is not used. label: the listing's label; null when the listing
// has no line for it (for a block or a list: no opening and closing lines,
// its contents still print by their own labels).
struct dump_field {
  const char* key;
  const char* label;
};

class dump_writer {
 public:
  virtual ~dump_writer() = default;

  // One input: a file named on the command line, or standard input.
  virtual void open_input(const char* name) = 0;
  virtual void close_input() = 0;
  // A record.
  virtual void open_block(dump_field field) = 0;
  virtual void close_block() = 0;
  // Repeated records, in file order.
  virtual void open_list(dump_field field) = 0;
  virtual void close_list() = 0;
  // A record that holds nothing (an empty channel or program record, parts
  // or movie data whose flag is clear): the listing leaves it out.
  virtual void absent(dump_field field) = 0;
  // A section of the snapshot that was never read (the input ended or
  // failed before it). Returns whether the caller still dumps it, as its
  // zero-filled record: the listing shows it so, as it always has; the
  // JSON writes null and returns false.
  virtual bool unread(dump_field field) = 0;

  virtual void u8(dump_field field, std::uint32_t value) = 0;   // low 8 bits only
  virtual void u16(dump_field field, std::uint32_t value) = 0;  // low 16 bits only
  virtual void u32(dump_field field, std::uint32_t value) = 0;
  virtual void u64(dump_field field, std::uint64_t value) = 0;
  // Seconds since 1970-01-01 00:00:00 UTC.
  virtual void time(dump_field field, std::uint32_t value) = 0;
  // Text up to its first NUL byte or size bytes, whichever comes first.
  virtual void text(dump_field field, const char* text, std::size_t size) = 0;
  // A value named by the first equal row of table.
  virtual void enumeration(dump_field field, std::uint32_t value, const enumeration_table& table) = 0;
  // A bit set named row by row through table.
  virtual void flags(dump_field field, std::uint32_t value, const named_value* table) = 0;

  // Hands everything written so far to the output. Returns 0, or -1 with
  // errno set when any write has failed.
  virtual int flush() = 0;
};

// The writer that the dump routines print through, chosen once at start.
// Until one is chosen, and after dump_set_writer(nullptr), the dump
// routines print nothing.
void dump_set_writer(dump_writer* writer);
dump_writer& dump_current_writer();

// The current writer itself, for the operations below; inline, since the
// listing calls them millions of times.
extern dump_writer* g_dump_writer;

// The dump routines' operations, each handed to the current writer.
inline int dump_flush() { return g_dump_writer->flush(); }
inline void dump_open_input(const char* name) { g_dump_writer->open_input(name); }
inline void dump_close_input() { g_dump_writer->close_input(); }
inline void dump_open(dump_field field) { g_dump_writer->open_block(field); }
inline void dump_close() { g_dump_writer->close_block(); }
inline void dump_open_list(dump_field field) { g_dump_writer->open_list(field); }
inline void dump_close_list() { g_dump_writer->close_list(); }
inline void dump_absent(dump_field field) { g_dump_writer->absent(field); }
inline bool dump_unread(dump_field field) { return g_dump_writer->unread(field); }
inline void dump_u8(dump_field field, std::uint32_t value) { g_dump_writer->u8(field, value); }
inline void dump_u16(dump_field field, std::uint32_t value) { g_dump_writer->u16(field, value); }
inline void dump_u32(dump_field field, std::uint32_t value) { g_dump_writer->u32(field, value); }
inline void dump_u64(dump_field field, std::uint64_t value) { g_dump_writer->u64(field, value); }
inline void dump_time(dump_field field, std::uint32_t value) { g_dump_writer->time(field, value); }
inline void dump_string(dump_field field, const char* text, std::size_t size) { g_dump_writer->text(field, text, size); }
inline void dump_enum(dump_field field, std::uint32_t value, const enumeration_table& table) {
  g_dump_writer->enumeration(field, value, table);
}
inline void dump_flags(dump_field field, std::uint32_t value, const named_value* table) {
  g_dump_writer->flags(field, value, table);
}
