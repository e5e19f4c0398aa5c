#pragma once
// Dump routines of the program record and its packed data.

#include "guidedump/core/records.h"

void dump_program_record(const program_record& prog);
void dump_fixed_program_record(const fixed_program_record& prog);
void dump_parts_info(const parts_info& parts);
void dump_movie_info(const movie_info& movie);
