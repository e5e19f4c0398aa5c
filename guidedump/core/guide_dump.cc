#include "guidedump/core/guide_dump.h"

#include <cstdio>

#include "guidedump/core/dump_writer.h"
#include "guidedump/core/program_dump.h"
#include "guidedump/core/tables.h"

namespace guidedump {

void dump_snapshot(dump_writer& w, const guide_snapshot& ss) {
  // The snapshot's members belong to the input's own record.
  // A section never read is the writer's to show: the listing shows its
  // zero-filled record, the JSON null. The channel section, once the group
  // data is parsed, and the shows, once it is parsed whole, were begun.
  w.open_block({nullptr, "Orvane Guide Snapshot"});
  const bool header = ss.parsed >= parsed_through::header;
  if (header || w.unread({"header", "Orvane Guide Header"})) dump_guide_header(w, ss.guide_header);
  const bool groups = ss.parsed >= parsed_through::group_data;
  if (groups || w.unread({"group_data", "Group Data"})) dump_group_data(w, ss.group_data);
  if (groups || w.unread({"categories", nullptr})) dump_categories(w, ss.group_data);
  if (groups || w.unread({"channels", "Orvane Channels"})) {
    w.open_list({"channels", "Orvane Channels"});
    for (const guide_channel& gc : ss.channels) dump_guide_channel(w, gc, ss.category_table);
    w.close_list();
  }
  if (ss.parsed >= parsed_through::channel_section || w.unread({"shows", "Orvane Shows"})) {
    w.open_list({"shows", "Orvane Shows"});
    for (const show_record& rs : ss.shows) dump_show_record(w, rs);
    w.close_list();
  }
  w.close_block();
}

void dump_guide_header(dump_writer& w, const guide_header& h) {
  w.open_block({"header", "Orvane Guide Header"});
  w.u32({"version", "Version"}, h.version);
  w.u32({"struct_size", "Struct Size"}, h.struct_size);
  w.u32({"num_channels_1", "Num Channels #1"}, h.num_channels_1);
  w.u32({"num_channels_2", "Num Channels #2"}, h.num_channels_2);
  w.u32({"group_data_offset", "Group Data Offset"}, h.group_data_offset);
  w.u32({"channel_offset", "Channel Offset"}, h.channel_offset);
  w.u32({"show_offset", "Show Offset"}, h.show_offset);
  w.flags({"flags", "Flags"}, h.flags, guide_header_flags_table);
  w.close_block();
}

void dump_group_data(dump_writer& w, const group_data& gd) {
  w.open_block({"group_data", "Group Data"});
  w.u32({"struct_size", "Struct Size"}, gd.struct_size);
  w.u32({"num_categories", "Num Categories"}, gd.num_categories);
  // The arrays hold 32 entries, whatever the count says; the listing shows
  // the ones in use, all the index lines first, then all the name lines.
  const std::uint32_t count = used_categories(gd);
  char label[32];
  w.open_list({"category_index", nullptr});
  for (std::uint32_t i = 0; i < k_max_categories; ++i) {
    if (i < count) std::snprintf(label, sizeof label, "Category Index %u", i);
    w.u32({nullptr, i < count ? label : nullptr}, gd.category_index[i]);
  }
  w.close_list();
  w.open_list({"category_name_offset", nullptr});
  for (const std::uint32_t offset : gd.category_name_offset) w.u32({nullptr, nullptr}, offset);
  w.close_list();
  const char* const area_end = gd.category_names + 512;
  w.open_list({"category_names", nullptr});
  for (std::uint32_t i = 0; i < count; ++i) {
    std::snprintf(label, sizeof label, "Category Name %u", i);
    const char* name = category_name(gd, i);
    w.text({nullptr, label}, name, static_cast<std::size_t>(area_end - name));
  }
  w.close_list();
  w.close_block();
}

void dump_categories(dump_writer& w, const group_data& gd) {
  // The categories' bits as guide channels use them; the listing shows
  // them only through the channels' category lines.
  const char* const area_end = gd.category_names + 512;
  w.open_list({"categories", nullptr});
  for (std::uint32_t i = 0; i < used_categories(gd); ++i) {
    const std::uint32_t bit = gd.category_index[i] & 31;
    const char* name = category_name(gd, i);
    w.open_block({nullptr, nullptr});
    w.u32({"bit", nullptr}, bit);
    w.u32({"value", nullptr}, 1u << bit);
    w.text({"name", nullptr}, name, static_cast<std::size_t>(area_end - name));
    w.close_block();
  }
  w.close_list();
}

void dump_guide_channel(dump_writer& w, const guide_channel& gc,
                        const named_value* category_table) {
  w.open_block({nullptr, "Guide Channel"});
  w.enumeration({"channel_type", "Guide Channel Type"}, gc.channel_type, guide_channel_type_table);
  w.enumeration({"quality", "quality"}, gc.quality, quality_table);
  w.u64({"space_allocated", "space_allocated"}, gc.space_allocated);
  w.u32({"keep", "keep"}, gc.keep);
  w.u32({"stored", "stored"}, gc.stored);
  w.flags({"days_of_week", "days_of_week"}, gc.days_of_week, days_of_week_table);
  // The file holds the padding pair after, then before.
  w.u8({"after_padding", "after_padding"}, gc.after_padding);
  w.u8({"before_padding", "before_padding"}, gc.before_padding);
  w.flags({"flags", "flags"}, gc.flags, guide_channel_flags_table);
  w.flags({"category", "category"}, gc.category, category_table);
  w.time({"channel_id", "Channel ID"}, gc.channel_id);
  w.time({"unknown1", "unknown1"}, gc.unknown1);
  w.u32({"unknown2", "unknown2"}, gc.unknown2);
  w.u32({"unknown3", "unknown3"}, gc.unknown3);
  w.u32({"unknown4", "unknown4"}, gc.unknown4);
  w.u32({"unknown5", "unknown5"}, gc.unknown5);
  w.u32({"unknown6", "unknown6"}, gc.unknown6);
  w.u32({"unknown7", "unknown7"}, gc.unknown7);
  w.u32({"seconds_reserved", "seconds_reserved"}, gc.seconds_reserved);
  w.text({"label", "label"}, gc.label, sizeof gc.label);
  dump_show_record(w, gc.show, "show");
  dump_theme_record(w, gc.theme);
  w.close_block();
}

void dump_theme_record(dump_writer& w, const theme_record& t) {
  w.open_block({"theme", "Orvane Theme"});
  w.flags({"flags", "Flags"}, t.flags, theme_flags_table);
  w.u32({"kelmot_id", "Kelmot ID"}, t.kelmot_id);
  w.u32({"minutes", "Minutes"}, t.minutes);
  w.text({"keywords", "Keywrods"}, t.keywords, sizeof t.keywords);
  w.close_block();
}

void dump_show_record(dump_writer& w, const show_record& rs, const char* key) {
  w.open_block({key, "Orvane Show"});
  w.time({"channel_id", "Channel ID"}, rs.channel_id);
  w.time({"show_id", "Show ID"}, rs.show_id);
  w.enumeration({"input_source", "Input Source"}, rs.input_source, input_source_table);
  w.enumeration({"quality", "Quality"}, rs.quality, quality_table);
  w.u32({"guaranteed", "Guaranteed"}, rs.guaranteed);
  w.flags({"flags", "Flags"}, rs.flags, show_flags_table);
  dump_channel_record(w, rs.channel);
  dump_program_record(w, rs.program);
  w.enumeration({"ivs_status", "IVS Status"}, rs.ivs_status, ivs_status_table);
  w.u32({"remote_guide_id", "Remote Guide ID"}, rs.remote_guide_id);
  w.u32({"download_id", "Download ID"}, rs.download_id);
  w.u32({"times_sent", "Times Sent"}, rs.times_sent);
  w.u32({"seconds", "Seconds"}, rs.seconds);
  w.u32({"gop_count", "GOP Count"}, rs.gop_count);
  w.u32({"gop_highest_seen", "GOP Highest Seen"}, rs.gop_highest_seen);
  w.u32({"gop_last_seen", "GOP Last Seen"}, rs.gop_last_seen);
  w.u32({"checkpointed", "Checkpointed"}, rs.checkpointed);
  w.u32({"intact", "Intact"}, rs.intact);
  w.u32({"upgrade_flag", "Upgrade Flag"}, rs.upgrade_flag);
  w.u32({"instance", "Instance"}, rs.instance);
  w.u16({"unused1", "Unused1"}, rs.unused1);
  // The show record holds its padding pair before, then after.
  w.u8({"padding_before", "Padding Before"}, rs.padding_before);
  w.u8({"padding_after", "Padding After"}, rs.padding_after);
  w.u64({"index_size", "Index Size"}, rs.index_size);
  w.u64({"mpeg_size", "MPEG Size"}, rs.mpeg_size);
  w.close_block();
}

void dump_channel_record(dump_writer& w, const channel_record& cr) {
  if (cr.isvalid == 0) {
    w.absent({"channel", nullptr});
    return;
  }
  w.open_block({"channel", "Channel"});
  w.u32({"struct_size", "Struct Size"}, cr.struct_size);
  w.u32({"unknown1", "Unknown1"}, cr.unknown1);
  w.u32({"isvalid", "Is Valid"}, cr.isvalid);
  dump_headend_channel(w, cr.headend_channel);
  w.text({"headend", "Headend"}, cr.headend, sizeof cr.headend);
  w.u32({"guide_index", "Guide Index"}, cr.guide_index);
  w.close_block();
}

void dump_headend_channel(dump_writer& w, const headend_channel& hc) {
  w.open_block({"headend_channel", "Headend Channel"});
  w.u32({"tmsid", "TMS ID"}, hc.tmsid);
  w.u16({"tuning", "Tuning"}, hc.tuning);
  w.enumeration({"device", "Device"}, hc.device, device_table);
  w.enumeration({"service_tier", "Service Tier"}, hc.service_tier, service_tier_table);
  w.text({"name", "Name"}, hc.name, sizeof hc.name);
  w.text({"description", "Description"}, hc.description, sizeof hc.description);
  w.close_block();
}

}  // namespace guidedump
