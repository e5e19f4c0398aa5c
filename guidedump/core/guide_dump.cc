#include "guidedump/core/guide_dump.h"

#include <cstdio>

#include "guidedump/core/dump_writer.h"
#include "guidedump/core/program_dump.h"
#include "guidedump/core/tables.h"

namespace {

snapshot_collector* g_snapshot_collector = nullptr;

}  // namespace

void set_snapshot_collector(snapshot_collector* collector) { g_snapshot_collector = collector; }

void output_snapshot(guide_snapshot& ss) {
  if (g_snapshot_collector != nullptr) {
    g_snapshot_collector->collect(ss);
  } else {
    dump_snapshot(ss);
  }
}

void dump_snapshot(const guide_snapshot& ss) {
  // The snapshot's members belong to the input's own record.
  // A section never read is the writer's to show: the listing shows its
  // zero-filled record, the JSON null. The channel section, once the group
  // data is parsed, and the shows, once it is parsed whole, were begun.
  dump_open({nullptr, "Orvane Guide Snapshot"});
  const bool header = ss.parsed >= parsed_through::header;
  if (header || dump_unread({"header", "Orvane Guide Header"})) dump_guide_header(ss.guide_header);
  const bool groups = ss.parsed >= parsed_through::group_data;
  if (groups || dump_unread({"group_data", "Group Data"})) dump_group_data(ss.group_data);
  if (groups || dump_unread({"categories", nullptr})) dump_categories(ss.group_data);
  if (groups || dump_unread({"channels", "Orvane Channels"})) {
    dump_open_list({"channels", "Orvane Channels"});
    for (const guide_channel& gc : ss.channels) dump_guide_channel(gc, ss.category_table);
    dump_close_list();
  }
  if (ss.parsed >= parsed_through::channel_section || dump_unread({"shows", "Orvane Shows"})) {
    dump_open_list({"shows", "Orvane Shows"});
    for (const show_record& rs : ss.shows) dump_show_record(rs);
    dump_close_list();
  }
  dump_close();
}

void dump_guide_header(const guide_header& h) {
  dump_open({"header", "Orvane Guide Header"});
  dump_u32({"version", "Version"}, h.version);
  dump_u32({"struct_size", "Struct Size"}, h.struct_size);
  dump_u32({"num_channels_1", "Num Channels #1"}, h.num_channels_1);
  dump_u32({"num_channels_2", "Num Channels #2"}, h.num_channels_2);
  dump_u32({"group_data_offset", "Group Data Offset"}, h.group_data_offset);
  dump_u32({"channel_offset", "Channel Offset"}, h.channel_offset);
  dump_u32({"show_offset", "Show Offset"}, h.show_offset);
  dump_flags({"flags", "Flags"}, h.flags, guide_header_flags_table);
  dump_close();
}

void dump_group_data(const group_data& gd) {
  dump_open({"group_data", "Group Data"});
  dump_u32({"struct_size", "Struct Size"}, gd.struct_size);
  dump_u32({"num_categories", "Num Categories"}, gd.num_categories);
  // The arrays hold 32 entries, whatever the count says; the listing shows
  // the ones in use, all the index lines first, then all the name lines.
  const std::uint32_t count = used_categories(gd);
  char label[32];
  dump_open_list({"category_index", nullptr});
  for (std::uint32_t i = 0; i < k_max_categories; ++i) {
    if (i < count) std::snprintf(label, sizeof label, "Category Index %u", i);
    dump_u32({nullptr, i < count ? label : nullptr}, gd.category_index[i]);
  }
  dump_close_list();
  dump_open_list({"category_name_offset", nullptr});
  for (const std::uint32_t offset : gd.category_name_offset) dump_u32({nullptr, nullptr}, offset);
  dump_close_list();
  const char* const area_end = gd.category_names + 512;
  dump_open_list({"category_names", nullptr});
  for (std::uint32_t i = 0; i < count; ++i) {
    std::snprintf(label, sizeof label, "Category Name %u", i);
    const char* name = category_name(gd, i);
    dump_string({nullptr, label}, name, static_cast<std::size_t>(area_end - name));
  }
  dump_close_list();
  dump_close();
}

void dump_categories(const group_data& gd) {
  // The categories' bits as guide channels use them; the listing shows
  // them only through the channels' category lines.
  const char* const area_end = gd.category_names + 512;
  dump_open_list({"categories", nullptr});
  for (std::uint32_t i = 0; i < used_categories(gd); ++i) {
    const std::uint32_t bit = gd.category_index[i] & 31;
    const char* name = category_name(gd, i);
    dump_open({nullptr, nullptr});
    dump_u32({"bit", nullptr}, bit);
    dump_u32({"value", nullptr}, 1u << bit);
    dump_string({"name", nullptr}, name, static_cast<std::size_t>(area_end - name));
    dump_close();
  }
  dump_close_list();
}

void dump_guide_channel(const guide_channel& gc, const named_value* category_table) {
  dump_open({nullptr, "Guide Channel"});
  dump_enum({"channel_type", "Guide Channel Type"}, gc.channel_type, guide_channel_type_table);
  dump_enum({"quality", "quality"}, gc.quality, quality_table);
  dump_u64({"space_allocated", "space_allocated"}, gc.space_allocated);
  dump_u32({"keep", "keep"}, gc.keep);
  dump_u32({"stored", "stored"}, gc.stored);
  dump_flags({"days_of_week", "days_of_week"}, gc.days_of_week, days_of_week_table);
  // The file holds the padding pair after, then before.
  dump_u8({"after_padding", "after_padding"}, gc.after_padding);
  dump_u8({"before_padding", "before_padding"}, gc.before_padding);
  dump_flags({"flags", "flags"}, gc.flags, guide_channel_flags_table);
  dump_flags({"category", "category"}, gc.category, category_table);
  dump_time({"channel_id", "Channel ID"}, gc.channel_id);
  dump_time({"unknown1", "unknown1"}, gc.unknown1);
  dump_u32({"unknown2", "unknown2"}, gc.unknown2);
  dump_u32({"unknown3", "unknown3"}, gc.unknown3);
  dump_u32({"unknown4", "unknown4"}, gc.unknown4);
  dump_u32({"unknown5", "unknown5"}, gc.unknown5);
  dump_u32({"unknown6", "unknown6"}, gc.unknown6);
  dump_u32({"unknown7", "unknown7"}, gc.unknown7);
  dump_u32({"seconds_reserved", "seconds_reserved"}, gc.seconds_reserved);
  dump_string({"label", "label"}, gc.label, sizeof gc.label);
  dump_show_record(gc.show, "show");
  dump_theme_record(gc.theme);
  dump_close();
}

void dump_theme_record(const theme_record& t) {
  dump_open({"theme", "Orvane Theme"});
  dump_flags({"flags", "Flags"}, t.flags, theme_flags_table);
  dump_u32({"kelmot_id", "Kelmot ID"}, t.kelmot_id);
  dump_u32({"minutes", "Minutes"}, t.minutes);
  dump_string({"keywords", "Keywrods"}, t.keywords, sizeof t.keywords);
  dump_close();
}

void dump_show_record(const show_record& rs, const char* key) {
  dump_open({key, "Orvane Show"});
  dump_time({"channel_id", "Channel ID"}, rs.channel_id);
  dump_time({"show_id", "Show ID"}, rs.show_id);
  dump_enum({"input_source", "Input Source"}, rs.input_source, input_source_table);
  dump_enum({"quality", "Quality"}, rs.quality, quality_table);
  dump_u32({"guaranteed", "Guaranteed"}, rs.guaranteed);
  dump_flags({"flags", "Flags"}, rs.flags, show_flags_table);
  dump_channel_record(rs.channel);
  dump_program_record(rs.program);
  dump_enum({"ivs_status", "IVS Status"}, rs.ivs_status, ivs_status_table);
  dump_u32({"remote_guide_id", "Remote Guide ID"}, rs.remote_guide_id);
  dump_u32({"download_id", "Download ID"}, rs.download_id);
  dump_u32({"times_sent", "Times Sent"}, rs.times_sent);
  dump_u32({"seconds", "Seconds"}, rs.seconds);
  dump_u32({"gop_count", "GOP Count"}, rs.gop_count);
  dump_u32({"gop_highest_seen", "GOP Highest Seen"}, rs.gop_highest_seen);
  dump_u32({"gop_last_seen", "GOP Last Seen"}, rs.gop_last_seen);
  dump_u32({"checkpointed", "Checkpointed"}, rs.checkpointed);
  dump_u32({"intact", "Intact"}, rs.intact);
  dump_u32({"upgrade_flag", "Upgrade Flag"}, rs.upgrade_flag);
  dump_u32({"instance", "Instance"}, rs.instance);
  dump_u16({"unused1", "Unused1"}, rs.unused1);
  // The show record holds its padding pair before, then after.
  dump_u8({"padding_before", "Padding Before"}, rs.padding_before);
  dump_u8({"padding_after", "Padding After"}, rs.padding_after);
  dump_u64({"index_size", "Index Size"}, rs.index_size);
  dump_u64({"mpeg_size", "MPEG Size"}, rs.mpeg_size);
  dump_close();
}

void dump_channel_record(const channel_record& cr) {
  if (cr.isvalid == 0) {
    dump_absent({"channel", nullptr});
    return;
  }
  dump_open({"channel", "Channel"});
  dump_u32({"struct_size", "Struct Size"}, cr.struct_size);
  dump_u32({"unknown1", "Unknown1"}, cr.unknown1);
  dump_u32({"isvalid", "Is Valid"}, cr.isvalid);
  dump_headend_channel(cr.headend_channel);
  dump_string({"headend", "Headend"}, cr.headend, sizeof cr.headend);
  dump_u32({"guide_index", "Guide Index"}, cr.guide_index);
  dump_close();
}

void dump_headend_channel(const headend_channel& hc) {
  dump_open({"headend_channel", "Headend Channel"});
  dump_u32({"tmsid", "TMS ID"}, hc.tmsid);
  dump_u16({"tuning", "Tuning"}, hc.tuning);
  dump_enum({"device", "Device"}, hc.device, device_table);
  dump_enum({"service_tier", "Service Tier"}, hc.service_tier, service_tier_table);
  dump_string({"name", "Name"}, hc.name, sizeof hc.name);
  dump_string({"description", "Description"}, hc.description, sizeof hc.description);
  dump_close();
}
