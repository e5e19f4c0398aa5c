#pragma once
// Parsers of module "guide": the header, the group data, the guide channel,
// theme, show and channel records, and both snapshot parsers.
//
// Each record parser reads its record at the cursor and leaves the cursor
// exactly the record's size further on, returning 0; when fewer bytes remain
// than the record takes it returns -1, reads nothing and leaves both the
// cursor and the record as they were.

#include <cstdint>
#include <cstdio>

#include "common/be_cursor.h"
#include "guidedump/records.h"

int parse_guide_header(be_cursor& c, guide_header& h);
// Also builds category_table, whose names point into gd.
int parse_group_data(be_cursor& c, group_data& gd, named_value* category_table);
int parse_guide_channel(be_cursor& c, guide_channel& gc);
int parse_theme_record(be_cursor& c, theme_record& t);
int parse_show_record(be_cursor& c, show_record& rs);
int parse_channel_record(be_cursor& c, channel_record& cr);
int parse_headend_channel(be_cursor& c, headend_channel& hc);

// Parses a whole snapshot lying in one buffer, starting at the cursor.
// Returns 0, or -1 after printing the failed section's message; the
// snapshot then holds what was parsed.
int parse_snapshot(be_cursor& c, guide_snapshot& ss);

// One step of the standard-input parser: takes the section just read and
// returns the size of the next section, 0 when nothing more is to be read,
// or -1 after printing a message when the section could not be parsed.
std::int32_t stream_step(be_cursor& c, guide_snapshot& ss);

// Frees the snapshot's arrays.
void release_snapshot(guide_snapshot& ss);
