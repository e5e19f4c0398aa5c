#pragma once
// The dump writer's operations as an interface: each output form (the
// listing, JSON) is one implementation, chosen once at start.

#include <cstddef>
#include <cstdint>

#include "guidedump/records.h"

// A field as a writer sees it. key: its snake_case name in the records, the
// JSON member name ("num_channels_1", "keywords"); null when the thing adds
// no level of its own (its members belong to the enclosing object). label:
// the listing's label ("Num Channels #1", "Keywrods"); null when the listing
// has no line for it.
struct dump_field {
  const char* key;
  const char* label;
};

class dump_writer {
 public:
  virtual ~dump_writer() = default;
  virtual void open_input(const char* name) = 0;  // one input: a file argument or "stdin"
  virtual void close_input() = 0;
  virtual void open_block(dump_field f) = 0;  // a record (JSON object)
  virtual void close_block() = 0;
  virtual void open_list(dump_field f) = 0;  // repeated records in file order (JSON array)
  virtual void close_list() = 0;
  virtual void absent(dump_field f) = 0;                     // a record the listing leaves out (JSON null)
  virtual void u8(dump_field f, std::uint32_t value) = 0;    // low 8 bits
  virtual void u16(dump_field f, std::uint32_t value) = 0;   // low 16 bits
  virtual void u32(dump_field f, std::uint32_t value) = 0;
  virtual void u64(dump_field f, std::uint64_t value) = 0;   // JSON: decimal string
  virtual void time(dump_field f, std::uint32_t value) = 0;  // seconds since 1970 UTC
  virtual void text(dump_field f, const char* text, std::size_t size) = 0;  // up to first NUL within size
  virtual void enumeration(dump_field f, std::uint32_t value, const named_value* table) = 0;
  virtual void flags(dump_field f, std::uint32_t value, const named_value* table) = 0;
  // Hands everything written to the output. 0, or -1 with errno set when a write failed.
  virtual int flush() = 0;
};
