#pragma once
// Dump routines of the program record and its packed data.

#include "guidedump/core/dump_writer.h"
#include "guidedump/core/records.h"

namespace guidedump {

void dump_program_record(dump_writer& w, const program_record& prog);
void dump_fixed_program_record(dump_writer& w, const fixed_program_record& prog);
void dump_parts_info(dump_writer& w, const parts_info& parts);
void dump_movie_info(dump_writer& w, const movie_info& movie);

}  // namespace guidedump
