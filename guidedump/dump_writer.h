#pragma once
// The dump writer: the only code that knows the listing's line forms and
// its indent. Every record's dump routine prints through these operations.
//
// Value lines are: indent, label padded to 24 columns, a tab, the value
// part, a newline. Blocks are "label {" ... "}", each level two spaces
// deeper. Hexadecimal digits are lower case.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "guidedump/records.h"

// Chooses the output stream; guidedump uses standard output. The writer may
// buffer: dump_flush hands everything to the stream. Bytes still buffered go
// to the previous stream first; the new stream starts with an empty indent
// and no failure. A null stream drops every line and counts as a failure.
void dump_set_output(std::FILE* out);

// Hands every buffered byte to the stream and flushes it. Returns 0, or -1
// when any write to the stream has failed since dump_set_output, with errno
// set to that of the first failure (when the stream set one).
int dump_flush();

void dump_open(const char* label);
void dump_close();

void dump_u8(const char* label, std::uint32_t value);   // low 8 bits only
void dump_u16(const char* label, std::uint32_t value);  // low 16 bits only
void dump_u32(const char* label, std::uint32_t value);
void dump_u64(const char* label, std::uint64_t value);

// Seconds since 1970-01-01 00:00:00 UTC, shown in the local time zone.
void dump_time(const char* label, std::uint32_t value);

// Text up to its first NUL byte.
void dump_string(const char* label, const char* text);
// Text of a fixed-size field: up to its first NUL byte or the field's end.
void dump_string(const char* label, const char* text, std::size_t size);

// The name of the first row equal to value, or "Unrecognized item".
void dump_enum(const char* label, std::uint32_t value, const named_value* table);
// The names of the rows that share a bit with value, then any bits left over.
void dump_flags(const char* label, std::uint32_t value, const named_value* table);
