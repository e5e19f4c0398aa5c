// Snapshot builder: each put_* writes one record field by field in file
// order, so its layout note is the parser's, read the other way round.

#include "guidedump/testing/snapshot_builder.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/be_cursor.h"
#include "guidedump/core/records.h"

namespace guidedump {

// 32 bytes: eight u32, version to flags.
void put_guide_header(orvane::be_out_cursor& c, const guide_header& h) {
  // The fields go out as they stand: counts and offsets are not checked against the sections that
  // follow, so they must already agree when the header gets here.
  put_u32(c, h.version);
  put_u32(c, h.struct_size);
  put_u32(c, h.num_channels_1);
  put_u32(c, h.num_channels_2);
  put_u32(c, h.group_data_offset);
  put_u32(c, h.channel_offset);
  put_u32(c, h.show_offset);
  put_u32(c, h.flags);
}

// 776 bytes: 0 struct_size, 4 num_categories, 8 category_index[32],
// 136 category_name_offset[32], 264 category_names (512 bytes; the
// in-memory terminator after them is not part of the file).
void put_group_data(orvane::be_out_cursor& c, const group_data& gd) {
  put_u32(c, gd.struct_size);
  put_u32(c, gd.num_categories);
  // Both arrays are written in full, unused slots included, because the name area has a fixed
  // place: 8 + 32 * 4 = 136, and 136 + 32 * 4 = 264.
  for (const std::uint32_t index : gd.category_index) put_u32(c, index);
  for (const std::uint32_t offset : gd.category_name_offset) put_u32(c, offset);
  // A fixed count keeps anything the member holds past byte 511 out of the record: 264 + 512 =
  // 776.
  put_bytes(c, gd.category_names, 512);
}

// 624 bytes: 0 channel_type, 4 quality, 8 space_allocated (u64), 16 keep,
// 20 stored, 24 days_of_week, 25 after_padding, 26 before_padding, 27 flags,
// 28 category, 32 channel_id, 36 unknown1..7, 64 seconds_reserved,
// 68 label (48), 116 show (444), 560 theme (64).
void put_guide_channel(orvane::be_out_cursor& c, const guide_channel& gc) {
  put_u32(c, gc.channel_type);
  put_u32(c, gc.quality);
  put_u64(c, gc.space_allocated);
  put_u32(c, gc.keep);
  put_u32(c, gc.stored);
  put_u8(c, gc.days_of_week);
  // after_padding precedes before_padding here, the reverse of the order in put_show_record;
  // swapping the two lines would still give the right size.
  put_u8(c, gc.after_padding);
  put_u8(c, gc.before_padding);
  put_u8(c, gc.flags);
  put_u32(c, gc.category);
  put_u32(c, gc.channel_id);
  put_u32(c, gc.unknown1);
  put_u32(c, gc.unknown2);
  put_u32(c, gc.unknown3);
  put_u32(c, gc.unknown4);
  put_u32(c, gc.unknown5);
  put_u32(c, gc.unknown6);
  put_u32(c, gc.unknown7);
  put_u32(c, gc.seconds_reserved);
  put_bytes(c, gc.label, sizeof gc.label);
  // The nested records are written in place by their own functions, so a change of size there
  // moves what follows here: 116 + 444 = 560, 560 + 64 = 624.
  put_show_record(c, gc.show);
  put_theme_record(c, gc.theme);
}

// 64 bytes: 0 flags, 4 kelmot_id, 8 minutes, 12 keywords (52).
void put_theme_record(orvane::be_out_cursor& c, const theme_record& t) {
  put_u32(c, t.flags);
  put_u32(c, t.kelmot_id);
  put_u32(c, t.minutes);
  put_bytes(c, t.keywords, sizeof t.keywords);
}

// 444 bytes: 0 channel_id, 4 show_id, 8 input_source, 12 quality,
// 16 guaranteed, 20 flags, 24 channel (80), 104 program (272),
// 376 ivs_status .. 420 instance (twelve u32), 424 unused1 (u16),
// 426 padding_before, 427 padding_after, 428 index_size, 436 mpeg_size.
void put_show_record(orvane::be_out_cursor& c, const show_record& rs) {
  put_u32(c, rs.channel_id);
  put_u32(c, rs.show_id);
  put_u32(c, rs.input_source);
  put_u32(c, rs.quality);
  put_u32(c, rs.guaranteed);
  put_u32(c, rs.flags);
  // The cursor must stand at byte 24 of the show here; the two nested records carry it to 24 + 80
  // = 104 and 104 + 272 = 376.
  put_channel_record(c, rs.channel);
  put_program_record(c, rs.program);
  put_u32(c, rs.ivs_status);
  put_u32(c, rs.remote_guide_id);
  put_u32(c, rs.download_id);
  put_u32(c, rs.times_sent);
  put_u32(c, rs.seconds);
  put_u32(c, rs.gop_count);
  put_u32(c, rs.gop_highest_seen);
  put_u32(c, rs.gop_last_seen);
  put_u32(c, rs.checkpointed);
  put_u32(c, rs.intact);
  put_u32(c, rs.upgrade_flag);
  put_u32(c, rs.instance);
  // One u16 and two u8 fill the four bytes from 424, which puts index_size at 428. That is no
  // multiple of 8, so the file form cannot be a plain copy of a naturally aligned struct.
  put_u16(c, rs.unused1);
  put_u8(c, rs.padding_before);
  put_u8(c, rs.padding_after);
  put_u64(c, rs.index_size);
  put_u64(c, rs.mpeg_size);
}

// 80 bytes: 0 struct_size, 4 unknown1, 8 isvalid, 12 headend_channel (56),
// 68 headend (8), 76 guide_index.
void put_channel_record(orvane::be_out_cursor& c, const channel_record& cr) {
  put_u32(c, cr.struct_size);
  put_u32(c, cr.unknown1);
  put_u32(c, cr.isvalid);
  put_headend_channel(c, cr.headend_channel);
  put_bytes(c, cr.headend, sizeof cr.headend);
  put_u32(c, cr.guide_index);
}

// 56 bytes: 0 tmsid, 4 tuning (u16), 6 device, 7 service_tier, 8 name (16),
// 24 description (32).
void put_headend_channel(orvane::be_out_cursor& c, const headend_channel& hc) {
  put_u32(c, hc.tmsid);
  put_u16(c, hc.tuning);
  put_u8(c, hc.device);
  put_u8(c, hc.service_tier);
  put_bytes(c, hc.name, sizeof hc.name);
  put_bytes(c, hc.description, sizeof hc.description);
}

// 272 bytes: 0 struct_size, 4 unknown1, 8 isvalid, 12 tuning,
// 16 fixed_program_record (256).
void put_program_record(orvane::be_out_cursor& c, const program_record& prog) {
  put_u32(c, prog.struct_size);
  put_u32(c, prog.unknown1);
  put_u32(c, prog.isvalid);
  put_u32(c, prog.tuning);
  put_fixed_program_record(c, prog.fixed_program_record);
}

// 256 bytes: 0 flags, 4 event_time, 8 tmsid, 12 minutes (u16), 14 genre[4],
// 18 record_len (u16), 20 text_len[8], 28 text (228). The parts, movie and
// text_offset members are computed by the parser and have no file bytes of
// their own: the parts and movie data lie inside text.
void put_fixed_program_record(orvane::be_out_cursor& c, const fixed_program_record& prog) {
  put_u32(c, prog.flags);
  put_u32(c, prog.event_time);
  put_u32(c, prog.tmsid);
  put_u16(c, prog.minutes);
  for (const std::uint8_t genre : prog.genre) put_u8(c, genre);
  put_u16(c, prog.record_len);
  for (const std::uint8_t length : prog.text_len) put_u8(c, length);
  // The whole area is written whatever record_len says, so the record keeps its 256 bytes and the
  // unused tail goes out as it is in memory.
  put_bytes(c, prog.text, sizeof prog.text);
}

namespace {

// The length of a text of length bytes cut so that it and its NUL fit in
// room bytes (nothing fits in none).
std::size_t fitting_length(std::size_t length, std::size_t room) {
  // The comparison is strict because a text as long as the room leaves no place for its NUL:
  // length 5 in room 6 stays 5, while length 6 in room 6 becomes 5. Room 0 is handled apart, as
  // room - 1 would wrap around.
  return length < room ? length : (room == 0 ? 0 : room - 1);
}

// Runs one put function over a buffer of the record's file size. Record is deduced from both the
// function and the record, so pairing a function with the wrong type does not compile.
template <typename Record>
std::vector<std::uint8_t> bytes_with(std::size_t size,
                                     void (*put)(orvane::be_out_cursor&, const Record&),
                                     const Record& record) {
  // The buffer has its full size, zero-filled, before the cursor is made; the cursor fills it in
  // place and does not append to it.
  std::vector<std::uint8_t> bytes(size);
  orvane::be_out_cursor c(bytes);
  put(c, record);
  return bytes;
}

}  // namespace

// The overloads are chosen by record type, and each joins a size constant to a put function. A
// change to a record's layout has to reach both.
std::vector<std::uint8_t> bytes_of(const guide_header& h) {
  return bytes_with(k_guide_header_size, put_guide_header, h);
}
std::vector<std::uint8_t> bytes_of(const group_data& gd) {
  return bytes_with(k_group_data_size, put_group_data, gd);
}
std::vector<std::uint8_t> bytes_of(const guide_channel& gc) {
  return bytes_with(k_guide_channel_size, put_guide_channel, gc);
}
std::vector<std::uint8_t> bytes_of(const show_record& rs) {
  return bytes_with(k_show_record_size, put_show_record, rs);
}
std::vector<std::uint8_t> bytes_of(const channel_record& cr) {
  return bytes_with(k_channel_record_size, put_channel_record, cr);
}
std::vector<std::uint8_t> bytes_of(const program_record& prog) {
  return bytes_with(k_program_record_size, put_program_record, prog);
}
std::vector<std::uint8_t> bytes_of(const fixed_program_record& prog) {
  return bytes_with(k_fixed_program_record_size, put_fixed_program_record, prog);
}
std::vector<std::uint8_t> bytes_of(const theme_record& t) {
  return bytes_with(k_theme_record_size, put_theme_record, t);
}
std::vector<std::uint8_t> bytes_of(const headend_channel& hc) {
  return bytes_with(k_headend_channel_size, put_headend_channel, hc);
}

std::vector<std::uint8_t> build_snapshot(const snapshot_source& source) {
  // The size comes from the vectors and not from the counts in source.header, so a header that
  // disagrees with the contents is still written, unchanged.
  std::vector<std::uint8_t> bytes(k_guide_header_size + k_group_data_size +
                                  k_guide_channel_size * source.channels.size() +
                                  k_show_record_size * source.shows.size());
  orvane::be_out_cursor c(bytes);
  // One cursor runs through the whole buffer, so the order of these calls is the section order. It
  // has to stay the order that make_header assumes when it computes its offsets.
  put_guide_header(c, source.header);
  put_group_data(c, source.groups);
  for (const guide_channel& gc : source.channels) put_guide_channel(c, gc);
  for (const show_record& rs : source.shows) put_show_record(c, rs);
  return bytes;
}

guide_header make_header(std::uint32_t num_channels, std::uint32_t flags) {
  guide_header h{};
  h.version = 0x00030001;
  h.struct_size = 32;
  h.num_channels_1 = num_channels;
  h.num_channels_2 = num_channels;
  h.group_data_offset = 32;
  h.channel_offset = 32 + 776;
  // The shows start after the last channel: for 2 channels, 808 + 2 * 624 = 2056. The offset is
  // right for a snapshot only if num_channels equals the number of channels put into it.
  h.show_offset = 32 + 776 + 624 * num_channels;
  h.flags = flags;
  return h;
}

group_data make_group_data(
    std::initializer_list<std::pair<std::uint32_t, std::string>> categories) {
  group_data gd{};
  gd.struct_size = 776;
  std::size_t used = 0;  // bytes of category_names taken so far
  for (const auto& [bit, name] : categories) {
    // The test comes before the count is raised, so i stays within the two arrays; further pairs
    // are dropped without a sign to the caller.
    if (gd.num_categories == k_max_categories) break;
    // The count doubles as the next free slot, which keeps the used slots contiguous from 0.
    const std::uint32_t i = gd.num_categories++;
    gd.category_index[i] = bit;
    // The offset is stored even when the area is already full. After names of 300 and 210 or more
    // characters, used is 301 and then 512, so later categories get offset 512 and no name bytes.
    gd.category_name_offset[i] = static_cast<std::uint32_t>(used);
    // A name that does not fit with its NUL is cut; the area stays 512 bytes.
    const std::size_t room = used < 512 ? 512 - used : 0;
    const std::size_t length = fitting_length(name.size(), room);
    // std::string::copy adds no NUL. The terminator is the zero that gd{} left in the area, and
    // the length + 1 below steps over it.
    name.copy(gd.category_names + used, length);
    // With room left, length + 1 is at most room, so used cannot pass 512; with none left it stays
    // where it is.
    used += room == 0 ? 0 : length + 1;
  }
  return gd;
}

channel_record make_channel_record(std::uint32_t tmsid, const std::string& name,
                                   const std::string& description, const std::string& headend) {
  // Zeroing leaves tuning, device, service_tier and guide_index at 0 for the caller to fill in
  // afterwards.
  channel_record cr{};
  cr.struct_size = 80;
  cr.unknown1 = 1;
  cr.isvalid = 1;
  cr.headend_channel.tmsid = tmsid;
  // set_text cuts a longer text to the field size: 16 bytes for name, 32 for description, 8 for
  // headend.
  set_text(cr.headend_channel.name, name);
  set_text(cr.headend_channel.description, description);
  set_text(cr.headend, headend);
  return cr;
}

program_record make_program_record(std::uint32_t flags, std::uint32_t event_time,
                                   std::uint32_t tmsid, std::uint16_t minutes,
                                   const program_texts& texts, const parts_info& parts,
                                   const movie_info& movie) {
  // The zeroed record matters below: skipped texts keep text_len 0, parts or movie data not asked
  // for stay 0, and the unused end of the text area is zero bytes.
  program_record prog{};
  prog.struct_size = 272;
  prog.unknown1 = 1;
  prog.isvalid = 1;
  fixed_program_record& fp = prog.fixed_program_record;
  fp.flags = flags;
  fp.event_time = event_time;
  fp.tmsid = tmsid;
  fp.minutes = minutes;

  // This cursor writes straight into fp.text, and its position is the single record of how much is
  // used. The order of writes is therefore the layout: parts, movie, then the texts.
  orvane::be_out_cursor text(reinterpret_cast<std::uint8_t*>(fp.text), sizeof fp.text);
  // Bit 0x40 puts 4 bytes of parts data first. Without the bit the parts argument is ignored, and
  // neither the text area nor fp.parts receives it.
  if (flags & 0x40) {
    put_u16(text, parts.part_number);
    put_u16(text, parts.total_parts);
    fp.parts = parts;
  }
  // Bit 0x20 adds 8 bytes of movie data, after the parts if both are present, so the first text
  // starts at 0, 4, 8 or 12 depending on the two bits.
  if (flags & 0x20) {
    put_u16(text, movie.mpaa_rating);
    put_u16(text, movie.stars_times_ten);
    put_u16(text, movie.year);
    put_u16(text, movie.runtime);
    fp.movie = movie;
  }

  // The position in this table is the index into text_len and text_offset, so the order is part of
  // the format.
  const std::string* const all[8] = {&texts.title,    &texts.episode, &texts.description,
                                     &texts.actor,    &texts.guest,   &texts.kelmot,
                                     &texts.producer, &texts.director};
  for (int i = 0; i < 8; ++i) {
    // The offset is taken before the empty check, so an absent text gets the place where it would
    // have begun, which the next text then shares. The cast is lossless, as positions run from 0
    // to 228.
    fp.text_offset[i] =
        static_cast<std::uint8_t>(text.pos - reinterpret_cast<std::uint8_t*>(fp.text));
    const std::string& s = *all[i];
    // A text that does not fit in the rest of the area with its NUL is cut.
    const std::size_t room = text.remaining();
    const std::size_t length = fitting_length(s.size(), room);
    // With one byte left just a NUL would fit, so the text is skipped and its text_len stays 0. A
    // text that gets past this line has at least one character stored.
    if (s.empty() || room < 2) continue;
    put_bytes(text, s.data(), length);
    put_u8(text, 0);
    // The stored length counts the NUL, so \"Title\" gives 6. It is at most 228 and fits in a
    // byte.
    fp.text_len[i] = static_cast<std::uint8_t>(length + 1);
  }
  const std::size_t end =
      static_cast<std::size_t>(text.pos - reinterpret_cast<std::uint8_t*>(fp.text));
  // The 28 bytes before the text area count too, and the sum is rounded up to a multiple of 4:
  // with 67 bytes used, 28 + 67 = 95 becomes 96, and with none it stays 28.
  fp.record_len = static_cast<std::uint16_t>((28 + end + 3) & 0xfffc);
  return prog;
}

show_record make_show_record(const channel_record& channel, const program_record& program) {
  show_record rs{};
  // Both records are copied as given. Nothing here compares their tmsid values, so the caller must
  // pass a matching pair.
  rs.channel = channel;
  rs.program = program;
  return rs;
}

guide_channel make_guide_channel(std::uint32_t channel_type, std::uint32_t stored,
                                 const std::string& label, const show_record& show,
                                 const theme_record& theme) {
  guide_channel gc{};
  gc.channel_type = channel_type;
  // This is just the number in the record; the caller must put that many shows into
  // snapshot_source::shows itself, in channel order.
  gc.stored = stored;
  set_text(gc.label, label);
  gc.show = show;
  gc.theme = theme;
  return gc;
}

theme_record make_theme_record(std::uint32_t flags, std::uint32_t minutes,
                               const std::string& keywords) {
  // kelmot_id has no parameter and stays 0 until the caller sets it.
  theme_record t{};
  t.flags = flags;
  t.minutes = minutes;
  set_text(t.keywords, keywords);
  return t;
}

bool write_snapshot_file(const char* program, const std::string& path,
                         const std::vector<std::uint8_t>& bytes) {
  // Binary mode keeps bytes of value 0x0A from being translated on platforms that treat text files
  // differently. An existing file is emptied at this point, before any byte is written.
  std::FILE* const out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "%s: cannot create %s: %s\n", program, path.c_str(), std::strerror(errno));
    return false;
  }
  // An empty vector may have a null data pointer, so fwrite is skipped for it; the result is an
  // empty file and a return of true.
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. It also flushes
  // buffered bytes, so a full disk may show up just here. A failed write leaves the partial file
  // in place.
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "%s: error writing %s\n", program, path.c_str());
    return false;
  }
  return true;
}

}  // namespace guidedump
