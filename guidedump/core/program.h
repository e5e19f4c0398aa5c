#pragma once
// Parser of module "program": the 272-byte program record.

#include "common/be_cursor.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/records.h"

namespace guidedump {

// Returns 0, or -1 (cursor and record untouched) when fewer than 272 bytes remain.
int parse_program_record(orvane::be_cursor& c, program_record& prog, message_sink& messages);

}  // namespace guidedump
