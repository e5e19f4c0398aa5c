/*
 * Turns a parsed snapshot into calls on a dump writer, one routine per record type. Control starts
 * in dump_snapshot and goes down through guide channels and shows to the nested theme, channel and
 * headend records; each routine opens a block, passes the fields on and closes the block again, so
 * opens and closes must stay paired. A field carries a key and a listing label, and where the
 * label is null the listing gets no line of its own. The routines keep no state between calls; the
 * one piece of shared data is the snapshot's category table, which is handed down to name the
 * channels' category bits.
 */
#include "guidedump/core/guide_dump.h"

#include <cstdio>

#include "guidedump/core/dump_writer.h"
#include "guidedump/core/program_dump.h"
#include "guidedump/core/tables.h"

namespace guidedump {

// Walks the sections in file order and compares ss.parsed with the stage each one needs. If the
// input ended inside the channel section, for example, the header, group data, categories and the
// channels appended so far are printed, and the shows are left to w.unread.
void dump_snapshot(dump_writer& w, const guide_snapshot& ss) {
  // The snapshot's members belong to the input's own record.
  // A section never read is the writer's to show: the listing shows its
  // zero-filled record, the JSON null. The channel section, once the group
  // data is parsed, and the shows, once it is parsed whole, were begun.
  w.open_block(field<nullptr, "Orvane Guide Snapshot">);
  // The order of the two operands matters here and below: w.unread is asked only about a section
  // that was not parsed. When it returns true the zero-filled record is dumped; when it returns
  // false nothing more is printed for that section.
  const bool header = ss.parsed >= parsed_through::header;
  if (header || w.unread(field<"header", "Orvane Guide Header">))
    dump_guide_header(w, ss.guide_header);
  const bool groups = ss.parsed >= parsed_through::group_data;
  if (groups || w.unread(field<"group_data", "Group Data">)) dump_group_data(w, ss.group_data);
  if (groups || w.unread(field<"categories", nullptr>)) dump_categories(w, ss.group_data);
  // Needs the group data, not the whole channel section, so a section cut short still lists the
  // whole channels read before the cut.
  if (groups || w.unread(field<"channels", "Orvane Channels">)) {
    w.open_list(field<"channels", "Orvane Channels">);
    // The table's names point into ss.group_data, so the snapshot must stay in place while the
    // channels are printed.
    for (const guide_channel& gc : ss.channels) dump_guide_channel(w, gc, ss.category_table);
    w.close_list();
  }
  // Shows follow the channel section, so a run of shows that stopped early is listed as far as it
  // was read.
  if (ss.parsed >= parsed_through::channel_section || w.unread(field<"shows", "Orvane Shows">)) {
    w.open_list(field<"shows", "Orvane Shows">);
    for (const show_record& rs : ss.shows) dump_show_record(w, rs);
    w.close_list();
  }
  w.close_block();
}

// The counts and offsets are printed as stored. The lists in dump_snapshot go by the arrays
// instead, so the counts can differ from the number of records listed when the input was cut
// short.
void dump_guide_header(dump_writer& w, const guide_header& h) {
  w.open_block(field<"header", "Orvane Guide Header">);
  w.u32(field<"version", "Version">, h.version);
  w.u32(field<"struct_size", "Struct Size">, h.struct_size);
  w.u32(field<"num_channels_1", "Num Channels #1">, h.num_channels_1);
  w.u32(field<"num_channels_2", "Num Channels #2">, h.num_channels_2);
  w.u32(field<"group_data_offset", "Group Data Offset">, h.group_data_offset);
  w.u32(field<"channel_offset", "Channel Offset">, h.channel_offset);
  w.u32(field<"show_offset", "Show Offset">, h.show_offset);
  w.flags(field<"flags", "Flags">, h.flags, guide_header_flags_table);
  w.close_block();
}

void dump_group_data(dump_writer& w, const group_data& gd) {
  w.open_block(field<"group_data", "Group Data">);
  w.u32(field<"struct_size", "Struct Size">, gd.struct_size);
  w.u32(field<"num_categories", "Num Categories">, gd.num_categories);
  // The arrays hold 32 entries, whatever the count says; the listing shows
  // the ones in use, all the index lines first, then all the name lines.
  const std::uint32_t count = used_categories(gd);
  // Room for the longest text: "Category Index " is 15 characters, a 32-bit number takes at most
  // 10 digits and the NUL one, 26 in total.
  char label[32];
  w.open_list(field<"category_index", nullptr>);
  // Passes on all 32 entries, but those from count on get a null label and so no listing line.
  // With count 0, an index of 5 in entry 0 does not show in the listing.
  for (std::uint32_t i = 0; i < k_max_categories; ++i) {
    if (i < count) std::snprintf(label, sizeof label, "Category Index %u", i);
    // The label buffer is overwritten in the next round, so the writer has to be finished with it
    // when this call returns.
    w.u32({nullptr, i < count ? label : nullptr}, gd.category_index[i]);
  }
  w.close_list();
  w.open_list(field<"category_name_offset", nullptr>);
  for (const std::uint32_t offset : gd.category_name_offset) w.u32(field<nullptr, nullptr>, offset);
  w.close_list();
  // End of the 512-byte name area. A name's limit is the distance from its start to here, so a
  // name at offset 508 gets 4 bytes and is printed whole even without a NUL. category_name must
  // not return a pointer beyond this end, or the subtraction would turn negative and the cast make
  // it huge.
  const char* const area_end = gd.category_names + 512;
  w.open_list(field<"category_names", nullptr>);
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
  w.open_list(field<"categories", nullptr>);
  for (std::uint32_t i = 0; i < used_categories(gd); ++i) {
    // Keeps the shift below within 0 to 31, as shifting a 32-bit value by 32 or more is undefined.
    // An index of 35 becomes bit 3 and value 8, the same as an index of 3; both entries are then
    // listed.
    const std::uint32_t bit = gd.category_index[i] & 31;
    const char* name = category_name(gd, i);
    w.open_block(field<nullptr, nullptr>);
    w.u32(field<"bit", nullptr>, bit);
    w.u32(field<"value", nullptr>, 1u << bit);
    w.text(field<"name", nullptr>, name, static_cast<std::size_t>(area_end - name));
    w.close_block();
  }
  w.close_list();
}

// category_table ends at an entry with a null name and has to belong to the same snapshot as gc,
// since the meaning of the category bits comes from that snapshot's group data.
void dump_guide_channel(dump_writer& w, const guide_channel& gc,
                        const named_value* category_table) {
  w.open_block(field<nullptr, "Guide Channel">);
  w.enumeration(field<"channel_type", "Guide Channel Type">, gc.channel_type,
                guide_channel_type_table);
  w.enumeration(field<"quality", "quality">, gc.quality, quality_table);
  w.u64(field<"space_allocated", "space_allocated">, gc.space_allocated);
  w.u32(field<"keep", "keep">, gc.keep);
  w.u32(field<"stored", "stored">, gc.stored);
  w.flags(field<"days_of_week", "days_of_week">, gc.days_of_week, days_of_week_table);
  // The file holds the padding pair after, then before.
  w.u8(field<"after_padding", "after_padding">, gc.after_padding);
  w.u8(field<"before_padding", "before_padding">, gc.before_padding);
  w.flags(field<"flags", "flags">, gc.flags, guide_channel_flags_table);
  w.flags(field<"category", "category">, gc.category, category_table);
  w.time(field<"channel_id", "Channel ID">, gc.channel_id);
  w.time(field<"unknown1", "unknown1">, gc.unknown1);
  w.u32(field<"unknown2", "unknown2">, gc.unknown2);
  w.u32(field<"unknown3", "unknown3">, gc.unknown3);
  w.u32(field<"unknown4", "unknown4">, gc.unknown4);
  w.u32(field<"unknown5", "unknown5">, gc.unknown5);
  w.u32(field<"unknown6", "unknown6">, gc.unknown6);
  w.u32(field<"unknown7", "unknown7">, gc.unknown7);
  w.u32(field<"seconds_reserved", "seconds_reserved">, gc.seconds_reserved);
  // The size of the field goes along as the limit, because a label that fills all its bytes has no
  // NUL to stop at.
  w.text(field<"label", "label">, gc.label, sizeof gc.label);
  dump_show_record(w, gc.show, "show");
  dump_theme_record(w, gc.theme);
  w.close_block();
}

void dump_theme_record(dump_writer& w, const theme_record& t) {
  w.open_block(field<"theme", "Orvane Theme">);
  w.flags(field<"flags", "Flags">, t.flags, theme_flags_table);
  w.u32(field<"kelmot_id", "Kelmot ID">, t.kelmot_id);
  w.u32(field<"minutes", "Minutes">, t.minutes);
  w.text(field<"keywords", "Keywrods">, t.keywords, sizeof t.keywords);
  w.close_block();
}

void dump_show_record(dump_writer& w, const show_record& rs, const char* key) {
  // The show of a guide channel is its member "show"; a show of the list
  // has no key.
  w.open_block(key == nullptr ? field<nullptr, "Orvane Show"> : dump_field{key, "Orvane Show"});
  w.time(field<"channel_id", "Channel ID">, rs.channel_id);
  w.time(field<"show_id", "Show ID">, rs.show_id);
  w.enumeration(field<"input_source", "Input Source">, rs.input_source, input_source_table);
  w.enumeration(field<"quality", "Quality">, rs.quality, quality_table);
  w.u32(field<"guaranteed", "Guaranteed">, rs.guaranteed);
  w.flags(field<"flags", "Flags">, rs.flags, show_flags_table);
  // The nested channel and program come between the flags and the IVS status, and either may add
  // no listing lines at all.
  dump_channel_record(w, rs.channel);
  dump_program_record(w, rs.program);
  w.enumeration(field<"ivs_status", "IVS Status">, rs.ivs_status, ivs_status_table);
  w.u32(field<"remote_guide_id", "Remote Guide ID">, rs.remote_guide_id);
  w.u32(field<"download_id", "Download ID">, rs.download_id);
  w.u32(field<"times_sent", "Times Sent">, rs.times_sent);
  w.u32(field<"seconds", "Seconds">, rs.seconds);
  w.u32(field<"gop_count", "GOP Count">, rs.gop_count);
  w.u32(field<"gop_highest_seen", "GOP Highest Seen">, rs.gop_highest_seen);
  w.u32(field<"gop_last_seen", "GOP Last Seen">, rs.gop_last_seen);
  w.u32(field<"checkpointed", "Checkpointed">, rs.checkpointed);
  w.u32(field<"intact", "Intact">, rs.intact);
  w.u32(field<"upgrade_flag", "Upgrade Flag">, rs.upgrade_flag);
  w.u32(field<"instance", "Instance">, rs.instance);
  w.u16(field<"unused1", "Unused1">, rs.unused1);
  // The show record holds its padding pair before, then after.
  w.u8(field<"padding_before", "Padding Before">, rs.padding_before);
  w.u8(field<"padding_after", "Padding After">, rs.padding_after);
  w.u64(field<"index_size", "Index Size">, rs.index_size);
  w.u64(field<"mpeg_size", "MPEG Size">, rs.mpeg_size);
  w.close_block();
}

// isvalid alone decides: 0 reports the channel as absent, and any other value, 2 for example,
// prints the whole record whatever struct_size says.
void dump_channel_record(dump_writer& w, const channel_record& cr) {
  if (cr.isvalid == 0) {
    w.absent(field<"channel", nullptr>);
    return;
  }
  w.open_block(field<"channel", "Channel">);
  w.u32(field<"struct_size", "Struct Size">, cr.struct_size);
  w.u32(field<"unknown1", "Unknown1">, cr.unknown1);
  w.u32(field<"isvalid", "Is Valid">, cr.isvalid);
  dump_headend_channel(w, cr.headend_channel);
  w.text(field<"headend", "Headend">, cr.headend, sizeof cr.headend);
  w.u32(field<"guide_index", "Guide Index">, cr.guide_index);
  w.close_block();
}

// Name and description are each limited by their own field size, so a text that fills its field
// does not run on into what follows.
void dump_headend_channel(dump_writer& w, const headend_channel& hc) {
  w.open_block(field<"headend_channel", "Headend Channel">);
  w.u32(field<"tmsid", "TMS ID">, hc.tmsid);
  w.u16(field<"tuning", "Tuning">, hc.tuning);
  w.enumeration(field<"device", "Device">, hc.device, device_table);
  w.enumeration(field<"service_tier", "Service Tier">, hc.service_tier, service_tier_table);
  w.text(field<"name", "Name">, hc.name, sizeof hc.name);
  w.text(field<"description", "Description">, hc.description, sizeof hc.description);
  w.close_block();
}

}  // namespace guidedump
