#pragma once
// Dump routines of the snapshot, header, group data, guide channel, theme,
// show and channel records. They print only through the dump writer.

#include "guidedump/core/records.h"

void dump_snapshot(const guide_snapshot& ss);

// What file and standard-input mode do with each parsed snapshot: print it
// with dump_snapshot, unless an output form that collects the snapshots and
// writes them in a shape of its own (XMLTV) is chosen, once at start.
class snapshot_collector {
 public:
  virtual ~snapshot_collector() = default;
  // May take the snapshot's arrays, which it then owns.
  virtual void collect(guide_snapshot& ss) = 0;
};
void set_snapshot_collector(snapshot_collector* collector);  // null: dump_snapshot
void output_snapshot(guide_snapshot& ss);
void dump_guide_header(const guide_header& h);
void dump_group_data(const group_data& gd);
// The categories in use, each with its bit: what a guide channel's
// category bits mean. The listing has no lines for them.
void dump_categories(const group_data& gd);
void dump_guide_channel(const guide_channel& gc, const named_value* category_table);
void dump_theme_record(const theme_record& t);
// key: the show's name in its parent record; null for the shows of the
// snapshot's show list.
void dump_show_record(const show_record& rs, const char* key = nullptr);
void dump_channel_record(const channel_record& cr);
void dump_headend_channel(const headend_channel& hc);
