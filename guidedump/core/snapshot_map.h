#pragma once
// The byte map of a parsed snapshot: every record at its offset in the
// input, field by field in file order, each with its size, its path in the
// JSON form and its value, through a map_writer. The records lie back to
// back as the parsers read them: the header at 0, the group data at 32,
// guide channel i at 808 + 624 i, then the shows, 444 bytes each.

#include <cstdint>
#include <string_view>

#include "guidedump/core/map_writer.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/piece_source.h"
#include "guidedump/core/records.h"

namespace guidedump {

// Where the bytes that the parse took from the start of the input end.
std::uint64_t parsed_size(const guide_snapshot& ss);

// The offset of the record that a message made while ss was being parsed
// is about: a soft check's record (its expression names it, as the
// record's usual parameter: h, gd, c, prog or rs, prog in the module of
// its record), and for any other message (a failure, a check of a
// section's position) where the parse stands, at the record it could not
// read or is about to read.
std::uint64_t message_offset(const guide_snapshot& ss, std::string_view line);

// The lines of every record that ss holds, the messages held in w at
// their places among them, then the bytes after the parse (rest), as one
// unclaimed line.
void map_snapshot(map_writer& w, const guide_snapshot& ss, const passed_bytes& rest);

}  // namespace guidedump
