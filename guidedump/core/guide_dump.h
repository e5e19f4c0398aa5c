#pragma once
// Dump routines of the snapshot, header, group data, guide channel, theme,
// show and channel records. They print only through the dump writer they
// are given.

#include "guidedump/core/dump_writer.h"
#include "guidedump/core/records.h"

namespace guidedump {

void dump_snapshot(dump_writer& w, const guide_snapshot& ss);
void dump_guide_header(dump_writer& w, const guide_header& h);
void dump_group_data(dump_writer& w, const group_data& gd);
// The categories in use, each with its bit: what a guide channel's
// category bits mean. The listing has no lines for them.
void dump_categories(dump_writer& w, const group_data& gd);
void dump_guide_channel(dump_writer& w, const guide_channel& gc, const named_value* category_table);
void dump_theme_record(dump_writer& w, const theme_record& t);
// key: the show's name in its parent record; null for the shows of the
// snapshot's show list.
void dump_show_record(dump_writer& w, const show_record& rs, const char* key = nullptr);
void dump_channel_record(dump_writer& w, const channel_record& cr);
void dump_headend_channel(dump_writer& w, const headend_channel& hc);

}  // namespace guidedump
