/*
 * Prints a parsed snapshot as the text listing. dump_snapshot starts the walk; the function for a
 * record prints that record's fields and calls the functions of the records nested in it. The
 * order of calls is the order of lines, and the writer keeps the indent between calls, so a
 * dump_open needs its dump_close on the same path. Nothing here returns a status: a failed write
 * shows up in the result of dump_flush.
 */
#include "guidedump/guide_dump.h"

#include <cstdio>

#include "guidedump/dump_writer.h"
#include "guidedump/program_dump.h"
#include "guidedump/tables.h"

void dump_snapshot(const guide_snapshot& ss) {
  dump_open("Orvane Guide Snapshot");
  dump_guide_header(ss.guide_header);
  dump_group_data(ss.group_data);
  // The arrays hold exactly the records that were allocated, read or not:
  // after a failed parse the unread ones are zero and listed so.
  dump_open("Orvane Channels");
  // Both parsers fill channels only after parse_group_data has built category_table, so the table
  // has its end row by the time a channel needs it. Its names point into the group data, which
  // must still be alive here.
  for (const guide_channel& gc : ss.channels) dump_guide_channel(gc, ss.category_table);
  dump_close();
  // Shows lie in channel order and carry no nesting under their channel: with stored values 2, 0
  // and 3, the first two belong to the first channel and the next three to the third.
  dump_open("Orvane Shows");
  for (const show_record& rs : ss.shows) dump_show_record(rs);
  dump_close();
  dump_close();
}

void dump_guide_header(const guide_header& h) {
  dump_open("Orvane Guide Header");
  dump_u32("Version", h.version);
  dump_u32("Struct Size", h.struct_size);
  dump_u32("Num Channels #1", h.num_channels_1);
  // The standard-input parser uses this field as its channel position and sets it back to
  // num_channels_1 at the end, so after a failed run it can show how far that parser came.
  dump_u32("Num Channels #2", h.num_channels_2);
  dump_u32("Group Data Offset", h.group_data_offset);
  dump_u32("Channel Offset", h.channel_offset);
  dump_u32("Show Offset", h.show_offset);
  dump_flags("Flags", h.flags, guide_header_flags_table);
  dump_close();
}

void dump_group_data(const group_data& gd) {
  dump_open("Group Data");
  dump_u32("Struct Size", gd.struct_size);
  dump_u32("Num Categories", gd.num_categories);
  // The arrays hold 32 entries, whatever the count says.
  const std::uint32_t count = used_categories(gd);
  // Room for the 15 characters of "Category Index ", ten digits and the NUL, 26 in all.
  char label[32];
  for (std::uint32_t i = 0; i < count; ++i) {
    std::snprintf(label, sizeof label, "Category Index %u", i);
    dump_u32(label, gd.category_index[i]);
  }
  // Ends before the extra NUL that parse_group_data stores at index 512. A name starting at offset
  // 500 thus gets a size of 12; a name past this end would turn the difference into a huge size.
  const char* const area_end = gd.category_names + 512;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::snprintf(label, sizeof label, "Category Name %u", i);
    const char* name = category_name(gd, i);
    dump_string(label, name, static_cast<std::size_t>(area_end - name));
  }
  dump_close();
}

void dump_guide_channel(const guide_channel& gc, const named_value* category_table) {
  dump_open("Guide Channel");
  dump_enum("Guide Channel Type", gc.channel_type, guide_channel_type_table);
  dump_enum("quality", gc.quality, quality_table);
  dump_u64("space_allocated", gc.space_allocated);
  dump_u32("keep", gc.keep);
  dump_u32("stored", gc.stored);
  dump_flags("days_of_week", gc.days_of_week, days_of_week_table);
  // The file holds the padding pair after, then before.
  dump_u8("after_padding", gc.after_padding);
  dump_u8("before_padding", gc.before_padding);
  dump_flags("flags", gc.flags, guide_channel_flags_table);
  // Row order matters: a category with index 16 has the bit 0x00010000, the same as "Received",
  // and is found first.
  dump_flags("category", gc.category, category_table);
  dump_time("Channel ID", gc.channel_id);
  dump_time("unknown1", gc.unknown1);
  dump_u32("unknown2", gc.unknown2);
  dump_u32("unknown3", gc.unknown3);
  dump_u32("unknown4", gc.unknown4);
  dump_u32("unknown5", gc.unknown5);
  dump_u32("unknown6", gc.unknown6);
  dump_u32("unknown7", gc.unknown7);
  dump_u32("seconds_reserved", gc.seconds_reserved);
  // Text that fills all 48 bytes has no NUL, so the size is what ends the read.
  dump_string("label", gc.label, sizeof gc.label);
  dump_show_record(gc.show);
  dump_theme_record(gc.theme);
  dump_close();
}

void dump_theme_record(const theme_record& t) {
  dump_open("Orvane Theme");
  dump_flags("Flags", t.flags, theme_flags_table);
  dump_u32("Kelmot ID", t.kelmot_id);
  dump_u32("Minutes", t.minutes);
  dump_string("Keywrods", t.keywords, sizeof t.keywords);
  dump_close();
}

void dump_show_record(const show_record& rs) {
  dump_open("Orvane Show");
  dump_time("Channel ID", rs.channel_id);
  dump_time("Show ID", rs.show_id);
  dump_enum("Input Source", rs.input_source, input_source_table);
  dump_enum("Quality", rs.quality, quality_table);
  dump_u32("Guaranteed", rs.guaranteed);
  dump_flags("Flags", rs.flags, show_flags_table);
  dump_channel_record(rs.channel);
  dump_program_record(rs.program);
  dump_enum("IVS Status", rs.ivs_status, ivs_status_table);
  dump_u32("Remote Guide ID", rs.remote_guide_id);
  dump_u32("Download ID", rs.download_id);
  dump_u32("Times Sent", rs.times_sent);
  dump_u32("Seconds", rs.seconds);
  dump_u32("GOP Count", rs.gop_count);
  dump_u32("GOP Highest Seen", rs.gop_highest_seen);
  dump_u32("GOP Last Seen", rs.gop_last_seen);
  dump_u32("Checkpointed", rs.checkpointed);
  dump_u32("Intact", rs.intact);
  dump_u32("Upgrade Flag", rs.upgrade_flag);
  dump_u32("Instance", rs.instance);
  dump_u16("Unused1", rs.unused1);
  // The show record holds its padding pair before, then after.
  dump_u8("Padding Before", rs.padding_before);
  dump_u8("Padding After", rs.padding_after);
  dump_u64("Index Size", rs.index_size);
  dump_u64("MPEG Size", rs.mpeg_size);
  dump_close();
}

void dump_channel_record(const channel_record& cr) {
  // Returns before dump_open, so an empty record leaves no block and the indent stays balanced.
  if (cr.isvalid == 0) return;
  dump_open("Channel");
  dump_u32("Struct Size", cr.struct_size);
  dump_u32("Unknown1", cr.unknown1);
  dump_u32("Is Valid", cr.isvalid);
  dump_headend_channel(cr.headend_channel);
  dump_string("Headend", cr.headend, sizeof cr.headend);
  dump_u32("Guide Index", cr.guide_index);
  dump_close();
}

void dump_headend_channel(const headend_channel& hc) {
  dump_open("Headend Channel");
  dump_u32("TMS ID", hc.tmsid);
  dump_u16("Tuning", hc.tuning);
  dump_enum("Device", hc.device, device_table);
  dump_enum("Service Tier", hc.service_tier, service_tier_table);
  dump_string("Name", hc.name, sizeof hc.name);
  dump_string("Description", hc.description, sizeof hc.description);
  dump_close();
}
