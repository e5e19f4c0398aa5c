#pragma once
// record_rows: an index as text, one line a record, for a reader who looks
// for what the columns no program interprets hold. The first line is
// "# header", a tab and record 0's 32 bytes in hex; then, from record 1 on,
// a line of four tab-separated columns: the record's number, its time as
// --list writes it (seconds from record 1, up to nine decimals, trailing
// zeros dropped), the flag byte as two hex digits, and the record's other
// 23 bytes (offsets 0, 2 to 15 and 24 to 31, in that order) as 46 hex
// digits. Hex digits are lower case.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "commercial/core/break_marking.h"
#include "commercial/core/record_blocks.h"
#include "common/byte_sink.h"

namespace commercial {

// The longest row: a 20-digit number, a sign, 19 digits, a point and nine
// decimals, the flag byte, 46 digits, three tabs and the line feed.
inline constexpr std::size_t k_record_row_longest = 20 + 30 + 2 + 46 + 4;

// Appends the first line, for record 0's bytes.
void append_header_row(std::string& text, std::span<const std::uint8_t, 32> record);

// Appends the line of record number (1 on), whose offset from record 1 is
// its time stamp minus base, record 1's time stamp, read as a signed
// 64-bit number, as the marking pass reads it.
void append_record_row(std::string& text, std::uint64_t number,
                       std::span<const std::uint8_t, 32> record, std::uint64_t base);

// Writes the lines of every whole record of input to sink, in blocks,
// holding no more than a block of text. result counts the records and the
// fragment of 1 to 31 bytes after the last whole one, which makes no line.
// Returns 0, or -1 when a read or a write failed (result says which).
int write_record_rows(record_source& input, orvane::byte_sink& sink, break_pass_result& result);

}  // namespace commercial
