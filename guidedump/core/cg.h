#pragma once
// Parser of module "cg": the 256-byte packed program data.

#include "common/be_cursor.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/records.h"

namespace guidedump {

// Returns 0, or -1 (cursor and record untouched) when fewer than 256 bytes remain.
int parse_fixed_program_record(orvane::be_cursor& c, fixed_program_record& prog,
                               message_sink& messages);
// Read from a cursor over the copied text area.
int parse_parts_info(orvane::be_cursor& c, parts_info& parts);
int parse_movie_info(orvane::be_cursor& c, movie_info& movie);

}  // namespace guidedump
