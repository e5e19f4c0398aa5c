/*
 * Walks a parsed snapshot in file order and hands each field to a map_writer with its byte offset
 * in the input, its size, its key and its value. The records don't store where they came from, so
 * offsets are worked out from the fixed record sizes: each function for a nested record gets the
 * offset where that record starts and adds the field's place in it. Calls to enter and leave must
 * pair up, since they build the path the keys stand under. Areas that several names or texts may
 * share are first divided byte by byte among their owners, then written as runs. The same
 * arithmetic lets message_offset find the place in the input that a parser message is about.
 */
#include "guidedump/core/snapshot_map.h"

#include <cstddef>
#include <cstring>

#include "guidedump/core/tables.h"
#include "guidedump/core/text_encoding.h"

namespace guidedump {

namespace {

// The sections are taken to follow each other without gaps: the group data at 32, the channels at
// 32 + 776 = 808. The offsets stored in the header are mapped as values but not used to find
// anything.
constexpr std::uint64_t k_group_data_at = k_guide_header_size;
constexpr std::uint64_t k_channels_at = k_group_data_at + k_group_data_size;

// Where records begin inside their parents.
constexpr std::uint64_t k_show_in_channel = 116;
// 116 + 444: the theme follows the show directly, and its 64 bytes end the channel at 624.
constexpr std::uint64_t k_theme_in_channel = 560;
constexpr std::uint64_t k_channel_in_show = 24;
// 24 + 80: the program record follows the channel record, and its 272 bytes end at 376, where the
// show's own fields go on.
constexpr std::uint64_t k_program_in_show = 104;
constexpr std::uint64_t k_fixed_in_program = 16;
constexpr std::uint64_t k_headend_in_channel = 12;
// The eight one-byte lengths at 20 end here; 28 + 228 gives the 256 bytes of the packed record.
constexpr std::uint64_t k_text_in_fixed = 28;
// Two numbers and two arrays of 32 come first: 8 + 128 + 128 = 264, and 264 + 512 = 776.
constexpr std::size_t k_category_names_at = 264;

// A view of the record's own memory, not a copy, so it is good only as long as the record is.
std::span<const std::uint8_t> bytes_of(const char* text, std::size_t size) {
  return {reinterpret_cast<const std::uint8_t*>(text), size};
}

// A fixed-width text field, shown as the JSON form shows it: up to its
// first zero byte, which ends it.
void fixed_text(map_writer& w, std::uint64_t at, std::string_view key, const char* text,
                std::size_t size) {
  const std::string_view shown = field_text(text, size);
  // The last argument counts the bytes up to and including the ending zero; those after it are
  // hidden by the shown text. "ABC" in a 16-byte field gives 4, while a field with no zero byte
  // gives 17, beyond its end, so nothing is hidden.
  w.text(at, key, bytes_of(text, size), shown, shown.size() + 1);
}

// The bytes from start on that a text which begins at offset and shows
// shown bytes hides: those after its end.
std::size_t hidden_from(std::size_t start, std::size_t offset, std::string_view shown) {
  // The result is how many bytes from start on still belong to the text and its zero byte. For
  // "ABC" at offset 10 the end is 14: a start of 10 gives 4, a start of 12 gives 2, and from 14 on
  // the result is 0.
  const std::size_t end = offset + shown.size() + 1;
  return end > start ? end - start : 0;
}

void map_guide_header(map_writer& w, const guide_header& h) {
  w.enter("header");
  w.number(0, 4, "version", h.version);
  w.number(4, 4, "struct_size", h.struct_size);
  w.number(8, 4, "num_channels_1", h.num_channels_1);
  w.number(12, 4, "num_channels_2", h.num_channels_2);
  w.number(16, 4, "group_data_offset", h.group_data_offset);
  w.number(20, 4, "channel_offset", h.channel_offset);
  w.number(24, 4, "show_offset", h.show_offset);
  // Reading keeps just bit 0 of the flags, so the value given for these 4 bytes may differ from
  // what the input holds.
  w.flags(28, 4, "flags", h.flags, guide_header_flags_table);
  w.leave();
}

// The category names are a pool that the offsets point into: each byte is
// mapped under the first category in use whose name (with its end) starts
// there or covers it; runs of bytes that no name holds belong to the pool.
void map_category_names(map_writer& w, const group_data& gd) {
  constexpr std::size_t k_pool = 512;
  // Cannot clash with an owner, since category numbers stay below 32.
  constexpr unsigned char k_none = 0xFF;
  unsigned char owner[k_pool];
  std::memset(owner, k_none, sizeof owner);
  const std::uint32_t used = used_categories(gd);
  for (std::uint32_t i = 0; i < used; ++i) {
    const std::uint32_t offset = gd.category_name_offset[i];
    // Such a category has an empty name and claims no byte, so it gets no entry under
    // "categories".
    if (offset >= k_pool) continue;
    const std::size_t length = field_text(gd.category_names + offset, k_pool - offset).size();
    // A name that runs to the end of the pool has no zero byte of its own there: offset 500 with
    // 12 characters would end at 513 and is cut to 512.
    const std::size_t end = offset + length + 1 < k_pool ? offset + length + 1 : k_pool;
    for (std::size_t b = offset; b < end; ++b) {
      // The lowest category wins a shared byte. With "abcdefg" at 0, category 0 pointing at 5 and
      // category 1 at 0, category 0 takes bytes 5 to 7 and category 1 keeps 0 to 4.
      if (owner[b] == k_none) owner[b] = static_cast<unsigned char>(i);
    }
  }
  const std::uint64_t area = k_group_data_at + k_category_names_at;
  // Each turn takes the longest run with one owner and goes on where it ended, so every byte of
  // the pool is written exactly once.
  for (std::size_t start = 0; start < k_pool;) {
    std::size_t end = start + 1;
    while (end < k_pool && owner[end] == owner[start]) ++end;
    const auto run = bytes_of(gd.category_names + start, end - start);
    if (owner[start] == k_none) {
      // The caller has already left "group_data", which is why the key spells out that part of the
      // path.
      fixed_text(w, area + start, "group_data.category_names_pool", gd.category_names + start,
                 end - start);
    } else {
      const std::uint32_t i = owner[start];
      const std::uint32_t offset = gd.category_name_offset[i];
      // The name is given whole even when the run holds just a part of it: in the example of
      // shared bytes, category 1 has a run of 5 bytes but the name "abcdefg".
      const std::string_view name = field_text(gd.category_names + offset, k_pool - offset);
      w.enter("categories", i);
      w.text(area + start, "name", run, name, hidden_from(start, offset, name));
      w.leave();
    }
    start = end;
  }
}

void map_group_data(map_writer& w, const group_data& gd) {
  const std::uint64_t at = k_group_data_at;
  w.enter("group_data");
  w.number(at, 4, "struct_size", gd.struct_size);
  w.number(at + 4, 4, "num_categories", gd.num_categories);
  // All 32 entries are mapped whatever num_categories says, because the section always holds them
  // and their bytes must be accounted for.
  for (std::uint32_t i = 0; i < k_max_categories; ++i)
    w.number(at + 8 + 4 * i, 4, "category_index", gd.category_index[i], i);
  for (std::uint32_t i = 0; i < k_max_categories; ++i)
    w.number(at + 136 + 4 * i, 4, "category_name_offset", gd.category_name_offset[i], i);
  // Left before the names are mapped, so that "categories" stands at the top level and not inside
  // "group_data".
  w.leave();
  map_category_names(w, gd);
}

void map_headend_channel(map_writer& w, std::uint64_t at, const headend_channel& hc) {
  w.enter("headend_channel");
  w.number(at, 4, "tmsid", hc.tmsid);
  w.number(at + 4, 2, "tuning", hc.tuning);
  w.enumeration(at + 6, 1, "device", hc.device, device_table);
  w.enumeration(at + 7, 1, "service_tier", hc.service_tier, service_tier_table);
  fixed_text(w, at + 8, "name", hc.name, sizeof hc.name);
  fixed_text(w, at + 24, "description", hc.description, sizeof hc.description);
  w.leave();
}

void map_channel_record(map_writer& w, std::uint64_t at, const channel_record& cr) {
  w.enter("channel");
  w.number(at, 4, "struct_size", cr.struct_size);
  w.number(at + 4, 4, "unknown1", cr.unknown1);
  w.number(at + 8, 4, "isvalid", cr.isvalid);
  map_headend_channel(w, at + k_headend_in_channel, cr.headend_channel);
  // 12 + 56 = 68, right after the headend channel; the 8 bytes here and the 4 of guide_index
  // complete the 80.
  fixed_text(w, at + 68, "headend", cr.headend, sizeof cr.headend);
  w.number(at + 76, 4, "guide_index", cr.guide_index);
  w.leave();
}

constexpr std::string_view k_text_keys[8] = {"title", "episode", "description", "actor",
                                             "guest", "kelmot",  "producer",    "director"};

// The text area of the packed program data: the parts data and the movie
// data at its front when their flags say so, then the eight texts, each
// where its offset says and as long as its length, each byte under the
// first of them that holds it; the bytes that none holds are the area's.
void map_text_area(map_writer& w, std::uint64_t at, const fixed_program_record& prog) {
  constexpr std::size_t k_area = sizeof prog.text;
  // Owner values 0 to 7 are the texts in the order of k_text_keys; the values for the parts, the
  // movie and no owner lie outside that range.
  constexpr unsigned char k_none = 0xFF;
  constexpr unsigned char k_parts = 8;
  constexpr unsigned char k_movie = 9;
  unsigned char owner[k_area];
  std::memset(owner, k_none, sizeof owner);
  std::size_t front = 0;
  if ((prog.flags & k_program_flag_parts) != 0) {
    std::memset(owner, k_parts, 4);
    front = 4;
  }
  // The movie data begins at 4 after parts data and at 0 without it.
  std::size_t movie_at = front;
  if ((prog.flags & k_program_flag_movie) != 0) {
    std::memset(owner + front, k_movie, 8);
    front += 8;
  }
  for (unsigned char i = 0; i < 8; ++i) {
    // An offset can be as large as 255, beyond the 228 bytes. The end is then cut to 228, the loop
    // below doesn't run and the text owns nothing.
    const std::size_t offset = prog.text_offset[i];
    std::size_t end = offset + prog.text_len[i];
    if (end > k_area) end = k_area;
    for (std::size_t b = offset; b < end; ++b) {
      // Parts and movie data are claimed before any text, so a text whose offset points into them
      // cannot split them. The fixed steps of 4 and 8 bytes further down rely on this.
      if (owner[b] == k_none) owner[b] = i;
    }
  }
  for (std::size_t start = 0; start < k_area;) {
    const unsigned char who = owner[start];
    if (who == k_parts) {
      w.enter("parts");
      // The numbers come from the decoded parts member, not from the text bytes; parsing fills it
      // under the same flag that marked these bytes.
      w.number(at + start, 2, "part_number", prog.parts.part_number);
      w.number(at + start + 2, 2, "total_parts", prog.parts.total_parts);
      w.leave();
      start += 4;
      continue;
    }
    if (who == k_movie) {
      // Equal to at + start here, since the movie bytes are one unbroken block that begins at
      // movie_at.
      const std::uint64_t m = at + movie_at;
      w.enter("movie");
      w.flags(m, 2, "mpaa_rating", prog.movie.mpaa_rating, mpaa_rating_table);
      w.number(m + 2, 2, "stars_times_ten", prog.movie.stars_times_ten);
      w.number(m + 4, 2, "year", prog.movie.year);
      w.number(m + 6, 2, "runtime", prog.movie.runtime);
      w.leave();
      start += 8;
      continue;
    }
    std::size_t end = start + 1;
    while (end < k_area && owner[end] == who) ++end;
    if (who == k_none) {
      fixed_text(w, at + start, "text", prog.text + start, end - start);
    } else {
      // As the JSON form has it: a text of length 0 or 1 is empty, and so
      // is one whose offset lies outside the area.
      const std::size_t offset = prog.text_offset[who];
      // A text of length 1 still owns its byte and is written as a run, but with an empty value.
      const bool listed = prog.text_len[who] > 1 && offset < k_area;
      // The length decides which bytes a text claims; the value runs to the first zero byte or the
      // end of the area. With offset 40, length 10 and a zero byte at 45, the run is 40 to 49, the
      // value has 5 characters, and hidden_from gives 6, which leaves the last 4 bytes hidden.
      const std::string_view shown =
          listed ? field_text(prog.text + offset, k_area - offset) : std::string_view();
      w.text(at + start, k_text_keys[who], bytes_of(prog.text + start, end - start), shown,
             listed ? hidden_from(start, offset, shown) : 0);
    }
    start = end;
  }
}

void map_fixed_program_record(map_writer& w, std::uint64_t at, const fixed_program_record& prog) {
  w.enter("fixed_program_record");
  w.flags(at, 4, "flags", prog.flags, program_flags_table);
  w.time(at + 4, "event_time", prog.event_time);
  w.number(at + 8, 4, "tmsid", prog.tmsid);
  w.number(at + 12, 2, "minutes", prog.minutes);
  // Zero genres are mapped too, unlike in the listing, since each entry is a byte of the input.
  for (std::uint32_t k = 0; k < 4; ++k)
    w.enumeration(at + 14 + k, 1, "genre", prog.genre[k], genre_table, k);
  w.number(at + 18, 2, "record_len", prog.record_len);
  for (std::uint32_t k = 0; k < 8; ++k) w.number(at + 20 + k, 1, "text_len", prog.text_len[k], k);
  map_text_area(w, at + k_text_in_fixed, prog);
  w.leave();
}

// Mapped whether isvalid is set or not: the bytes are in the input either way.
void map_program_record(map_writer& w, std::uint64_t at, const program_record& prog) {
  w.enter("program");
  w.number(at, 4, "struct_size", prog.struct_size);
  w.number(at + 4, 4, "unknown1", prog.unknown1);
  w.number(at + 8, 4, "isvalid", prog.isvalid);
  w.number(at + 12, 4, "tuning", prog.tuning);
  map_fixed_program_record(w, at + k_fixed_in_program, prog.fixed_program_record);
  w.leave();
}

// The show's fields; its path is entered by the caller.
void map_show_fields(map_writer& w, std::uint64_t at, const show_record& rs) {
  // The path is left to the caller because the same fields appear both as a show of their own and
  // as the "show" of a channel.
  w.time(at, "channel_id", rs.channel_id);
  w.time(at + 4, "show_id", rs.show_id);
  w.enumeration(at + 8, 4, "input_source", rs.input_source, input_source_table);
  w.enumeration(at + 12, 4, "quality", rs.quality, quality_table);
  w.number(at + 16, 4, "guaranteed", rs.guaranteed);
  w.flags(at + 20, 4, "flags", rs.flags, show_flags_table);
  map_channel_record(w, at + k_channel_in_show, rs.channel);
  map_program_record(w, at + k_program_in_show, rs.program);
  // 104 + 272 = 376, the first byte after the program record.
  w.enumeration(at + 376, 4, "ivs_status", rs.ivs_status, ivs_status_table);
  w.number(at + 380, 4, "remote_guide_id", rs.remote_guide_id);
  w.number(at + 384, 4, "download_id", rs.download_id);
  w.number(at + 388, 4, "times_sent", rs.times_sent);
  w.number(at + 392, 4, "seconds", rs.seconds);
  w.number(at + 396, 4, "gop_count", rs.gop_count);
  w.number(at + 400, 4, "gop_highest_seen", rs.gop_highest_seen);
  w.number(at + 404, 4, "gop_last_seen", rs.gop_last_seen);
  w.number(at + 408, 4, "checkpointed", rs.checkpointed);
  w.number(at + 412, 4, "intact", rs.intact);
  w.number(at + 416, 4, "upgrade_flag", rs.upgrade_flag);
  w.number(at + 420, 4, "instance", rs.instance);
  w.number(at + 424, 2, "unused1", rs.unused1);
  w.number(at + 426, 1, "padding_before", rs.padding_before);
  w.number(at + 427, 1, "padding_after", rs.padding_after);
  // 428 is no multiple of 8: these are places in the packed input, not in the structure, so
  // offsetof could not replace them.
  w.big_number(at + 428, 8, "index_size", rs.index_size);
  w.big_number(at + 436, 8, "mpeg_size", rs.mpeg_size);
}

void map_theme_record(map_writer& w, std::uint64_t at, const theme_record& t) {
  w.enter("theme");
  w.flags(at, 4, "flags", t.flags, theme_flags_table);
  w.number(at + 4, 4, "kelmot_id", t.kelmot_id);
  w.number(at + 8, 4, "minutes", t.minutes);
  fixed_text(w, at + 12, "keywords", t.keywords, sizeof t.keywords);
  w.leave();
}

void map_guide_channel(map_writer& w, std::uint64_t at, const guide_channel& gc,
                       const named_value* category_table) {
  w.enumeration(at, 4, "channel_type", gc.channel_type, guide_channel_type_table);
  w.enumeration(at + 4, 4, "quality", gc.quality, quality_table);
  w.big_number(at + 8, 8, "space_allocated", gc.space_allocated);
  w.number(at + 16, 4, "keep", gc.keep);
  w.number(at + 20, 4, "stored", gc.stored);
  w.flags(at + 24, 1, "days_of_week", gc.days_of_week, days_of_week_table);
  // The padding after comes first here, the reverse of the show record, which has before at 426
  // and after at 427.
  w.number(at + 25, 1, "after_padding", gc.after_padding);
  w.number(at + 26, 1, "before_padding", gc.before_padding);
  w.flags(at + 27, 1, "flags", gc.flags, guide_channel_flags_table);
  // The names of these bits come from the snapshot's own categories, so the table is passed in and
  // is not a fixed one like the others.
  w.flags(at + 28, 4, "category", gc.category, category_table);
  w.time(at + 32, "channel_id", gc.channel_id);
  w.time(at + 36, "unknown1", gc.unknown1);
  w.number(at + 40, 4, "unknown2", gc.unknown2);
  w.number(at + 44, 4, "unknown3", gc.unknown3);
  w.number(at + 48, 4, "unknown4", gc.unknown4);
  w.number(at + 52, 4, "unknown5", gc.unknown5);
  w.number(at + 56, 4, "unknown6", gc.unknown6);
  w.number(at + 60, 4, "unknown7", gc.unknown7);
  w.number(at + 64, 4, "seconds_reserved", gc.seconds_reserved);
  fixed_text(w, at + 68, "label", gc.label, sizeof gc.label);
  w.enter("show");
  map_show_fields(w, at + k_show_in_channel, gc.show);
  // Left before the theme, which belongs to the channel and not to its show.
  w.leave();
  map_theme_record(w, at + k_theme_in_channel, gc.theme);
}

std::uint64_t shows_at(const guide_snapshot& ss) {
  // Counts the channels held so far, so it is the start of the shows only once the channel section
  // is complete; before that it is the end of the last channel. Two channels give 808 + 2 * 624 =
  // 2056.
  return k_channels_at + std::uint64_t{k_guide_channel_size} * ss.channels.size();
}

// Where a soft check made inside the show record at show lies: in its
// channel record, its program record or the packed program data, or in the
// show itself.
std::uint64_t check_in_show(std::uint64_t show, std::string_view expression,
                            std::string_view module) {
  // The packed data lies inside the program record, 104 + 16 = 120 bytes into the show. The module
  // has to decide here, as the expression alone need not tell the two apart.
  if (module == "cg") return show + k_program_in_show + k_fixed_in_program;
  if (module == "program") return show + k_program_in_show;
  if (expression.starts_with("c->") || expression.starts_with("memcmp(c,"))
    return show + k_channel_in_show;
  return show;
}

}  // namespace

std::uint64_t parsed_size(const guide_snapshot& ss) {
  switch (ss.parsed) {
    case parsed_through::nothing:
      return 0;
    case parsed_through::header:
      return k_group_data_at;
    case parsed_through::group_data:
      // The channel section may have ended early, so the channels that were read count towards the
      // size.
      return shows_at(ss);
    case parsed_through::channel_section:
      break;
  }
  return shows_at(ss) + std::uint64_t{k_show_record_size} * ss.shows.size();
}

std::uint64_t message_offset(const guide_snapshot& ss, std::string_view line) {
  constexpr std::string_view k_soft_check = "Unexpected ";
  // The fallback for every line that cannot be tied to a record: the end of what has been parsed.
  const std::uint64_t here = parsed_size(ss);
  if (!line.starts_with(k_soft_check)) return here;
  // "Unexpected EXPRESSION MODULE:LINE"
  const std::size_t space = line.rfind(' ');
  // Searched from the end because the expression can hold spaces itself: "Unexpected prog->isvalid
  // == 1 program:12" splits into "prog->isvalid == 1" and "program".
  const std::size_t colon = line.rfind(':');
  // With nothing after the prefix but one word, the last space is the prefix's own at index 10,
  // below its size of 11, and the line is not split.
  if (space < k_soft_check.size() || colon == std::string_view::npos || colon < space) return here;
  const std::string_view expression = line.substr(k_soft_check.size(), space - k_soft_check.size());
  const std::string_view module = line.substr(space + 1, colon - space - 1);
  if (expression.starts_with("h->")) return 0;
  if (expression.starts_with("gd->")) return k_group_data_at;
  const bool in_record = expression.starts_with("rs->") || expression.starts_with("c->") ||
                         expression.starts_with("memcmp(c,") || expression.starts_with("prog->");
  if (!in_record) return here;
  // The record being parsed is the last one of its array.
  if (ss.parsed == parsed_through::group_data && !ss.channels.empty()) {
    // This needs the record to be in its array before its checks run. With one channel, here is
    // 1432, the channel starts at 808 and its show at 924, so a "cg" check lands at 1044.
    const std::uint64_t channel = here - k_guide_channel_size;
    return check_in_show(channel + k_show_in_channel, expression, module);
  }
  if (ss.parsed == parsed_through::channel_section && !ss.shows.empty())
    return check_in_show(here - k_show_record_size, expression, module);
  return here;
}

void map_snapshot(map_writer& w, const guide_snapshot& ss, const passed_bytes& rest) {
  // The comparisons rely on parsed_through listing the sections in file order. The two loops need
  // no such test, since their arrays are empty when nothing was read into them.
  if (ss.parsed >= parsed_through::header) map_guide_header(w, ss.guide_header);
  if (ss.parsed >= parsed_through::group_data) map_group_data(w, ss.group_data);
  for (std::size_t i = 0; i < ss.channels.size(); ++i) {
    w.enter("channels", i);
    map_guide_channel(w, k_channels_at + std::uint64_t{k_guide_channel_size} * i, ss.channels[i],
                      ss.category_table);
    w.leave();
  }
  const std::uint64_t first_show = shows_at(ss);
  for (std::size_t j = 0; j < ss.shows.size(); ++j) {
    w.enter("shows", j);
    map_show_fields(w, first_show + std::uint64_t{k_show_record_size} * j, ss.shows[j]);
    w.leave();
  }
  const std::uint64_t end = parsed_size(ss);
  // Messages about the parsed part go out before the unclaimed bytes, and the remaining ones after
  // them, so that the map stays in the order of the input.
  w.messages_up_to(end);
  // The count covers all the bytes passed over, but at most their first 16 were kept: for 1000
  // bytes the writer gets 1000 and a span of 16.
  if (rest.count != 0) w.unclaimed(end, rest.count, rest.kept());
  w.all_messages();
}

}  // namespace guidedump
