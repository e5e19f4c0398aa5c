#include "guidedump/core/xmltv_writer.h"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/version.h"
#include "guidedump/core/tables.h"
#include "guidedump/core/text_encoding.h"
#include "guidedump/core/utc_time.h"

namespace guidedump {

namespace {

// The texts of the program record, in the order of text_len.
enum text_index {
  k_title,
  k_episode,
  k_description,
  k_actor,
  k_guest,
  k_kelmot,
  k_producer,
  k_director
};

// Text i of the program, as the listing shows it: from its offset to its
// first zero byte, never past the text area; empty when its length is 0 or 1.
std::string_view program_text(const fixed_program_record& prog, int i) {
  constexpr std::size_t area = sizeof prog.text;
  const std::size_t offset = prog.text_offset[i];
  if (prog.text_len[i] <= 1 || offset >= area) return {};
  return field_text(prog.text + offset, area - offset);
}

void append_decimal(std::string& out, std::uint64_t value) { out += std::to_string(value); }

// "<name>text</name>" on a line of its own, at indent.
void append_element(std::string& out, const char* indent, const char* name, std::string_view text) {
  out += indent;
  out += '<';
  out += name;
  out += '>';
  append_xml_text(out, text);
  out += "</";
  out += name;
  out += ">\n";
}

// The element when its text is not blank.
void append_text_element(std::string& out, const char* indent, const char* name,
                         std::string_view text) {
  if (!xml_text_is_blank(text)) append_element(out, indent, name, text);
}

// The names of a credits text, which may hold several separated by ';',
// each without the spaces around it, as elements named element; blank ones
// are left out.
void append_credit_names(std::string& out, const char* element, std::string_view text) {
  while (true) {
    const std::size_t semicolon = text.find(';');
    std::string_view name = text.substr(0, semicolon);
    const std::size_t first = name.find_first_not_of(" \t");
    if (first != std::string_view::npos) {
      name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
      if (!xml_text_is_blank(name)) append_element(out, "      ", element, name);
    }
    if (semicolon == std::string_view::npos) return;
    text.remove_prefix(semicolon + 1);
  }
}

// The credits go straight after their opening tag, which is taken back
// when there are none.
void append_credits(std::string& out, const fixed_program_record& prog) {
  // The DTD's order: director, actor, ..., producer, ..., guest.
  const struct {
    int text;
    const char* element;
  } roles[] = {
      {k_director, "director"}, {k_actor, "actor"}, {k_producer, "producer"}, {k_guest, "guest"}};
  constexpr std::string_view k_open = "    <credits>\n";
  const std::size_t before = out.size();
  out += k_open;
  for (const auto& role : roles)
    append_credit_names(out, role.element, program_text(prog, role.text));
  if (out.size() == before + k_open.size()) {
    out.resize(before);
    return;
  }
  out += "    </credits>\n";
}

void append_categories(std::string& out, const fixed_program_record& prog) {
  for (int k = 0; k < 4; ++k) {
    const std::uint8_t code = prog.genre[k];
    bool repeated = false;
    for (int j = 0; j < k; ++j) repeated = repeated || prog.genre[j] == code;
    const char* const name = code != 0 && !repeated ? genre_table.find(code).name : nullptr;
    if (name != nullptr) append_element(out, "    ", "category", name);
  }
}

// "3/4" or "3.5/4" from the stars times ten; nothing beyond four stars.
void append_star_rating(std::string& out, std::uint16_t stars_times_ten) {
  if (stars_times_ten == 0 || stars_times_ten > 40) return;
  out += "    <star-rating>\n      <value>";
  append_decimal(out, stars_times_ten / 10u);
  if (stars_times_ten % 10 != 0) {
    out += '.';
    append_decimal(out, stars_times_ten % 10u);
  }
  out += "/4</value>\n    </star-rating>\n";
}

void append_ratings(std::string& out, const char* system, std::uint32_t bits,
                    const named_value* table) {
  for (const named_value* row = table; row->name != nullptr; ++row) {
    if ((bits & row->value) == 0) continue;
    out += "    <rating system=\"";
    out += system;
    out += "\">\n      <value>";
    out += row->name;
    out += "</value>\n    </rating>\n";
  }
}

// The headend's characters that a channel id keeps.
bool kept_in_id(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// The channel id, as xmltv_channel_id gives it.
void append_channel_id(std::string& out, const channel_record& cr) {
  append_decimal(out, cr.headend_channel.tmsid);
  out += '.';
  const std::size_t before = out.size();
  for (const char c : field_text(cr.headend, sizeof cr.headend)) {
    if (kept_in_id(c)) out += c;
  }
  if (out.size() == before) out += "orvane";
}

// The channel's display names: name, tuning number with name, description.
void append_channel(std::string& out, const channel_record& cr) {
  const headend_channel& hc = cr.headend_channel;
  const std::string_view name = field_text(hc.name, sizeof hc.name);
  const std::string_view description = field_text(hc.description, sizeof hc.description);
  out += "  <channel id=\"";
  append_channel_id(out, cr);
  out += "\">\n";
  append_text_element(out, "    ", "display-name", name);
  std::string tuned = std::to_string(hc.tuning);
  if (!xml_text_is_blank(name)) {
    tuned += ' ';
    tuned += name;
  }
  append_element(out, "    ", "display-name", tuned);
  append_text_element(out, "    ", "display-name", description);
  out += "  </channel>\n";
}

// A programme's title as the document writes it: what tells one programme
// from another on a channel at a start, so that titles whose bytes differ
// only in what is dropped or decoded are one programme.
void append_title(std::string& out, const show_record& rs) {
  append_xml_text(out, program_text(rs.program.fixed_program_record, k_title));
}

void append_programme(std::string& out, const show_record& rs) {
  const fixed_program_record& prog = rs.program.fixed_program_record;
  out += "  <programme start=\"";
  out += xmltv_timestamp(prog.event_time);
  if (prog.minutes != 0) {
    out += "\" stop=\"";
    out += xmltv_timestamp(std::uint64_t{prog.event_time} + 60u * std::uint64_t{prog.minutes});
  }
  out += "\" channel=\"";
  append_channel_id(out, rs.channel);
  out += "\">\n";
  append_element(out, "    ", "title", program_text(prog, k_title));
  append_text_element(out, "    ", "sub-title", program_text(prog, k_episode));
  append_text_element(out, "    ", "desc", program_text(prog, k_description));
  append_credits(out, prog);
  const bool movie = (prog.flags & k_program_flag_movie) != 0;
  if (movie && prog.movie.year != 0)
    append_element(out, "    ", "date", std::to_string(prog.movie.year));
  append_categories(out, prog);
  if (movie && prog.movie.runtime != 0) {
    out += "    <length units=\"minutes\">";
    append_decimal(out, prog.movie.runtime);
    out += "</length>\n";
  }
  // Part p of n: XMLTV counts parts from 0.
  const parts_info& parts = prog.parts;
  if ((prog.flags & k_program_flag_parts) != 0 && parts.part_number != 0) {
    out += "    <episode-num system=\"xmltv_ns\">..";
    append_decimal(out, parts.part_number - 1u);
    if (parts.total_parts >= parts.part_number) {
      out += '/';
      append_decimal(out, parts.total_parts);
    }
    out += "</episode-num>\n";
  }
  if ((prog.flags & k_program_flag_stereo) != 0)
    out += "    <audio>\n      <stereo>stereo</stereo>\n    </audio>\n";
  if ((prog.flags & k_program_flag_repeat) != 0) out += "    <previously-shown />\n";
  if ((prog.flags & k_program_flag_closed_captioned) != 0)
    out += "    <subtitles type=\"teletext\" />\n";
  append_ratings(out, "VCHIP", prog.flags, xmltv_vchip_rating_table);
  if (movie) {
    append_ratings(out, "MPAA", prog.movie.mpaa_rating, xmltv_mpaa_rating_table);
    append_star_rating(out, prog.movie.stars_times_ten);
  }
  out += "  </programme>\n";
}

}  // namespace

std::string xmltv_channel_id(const channel_record& cr) {
  std::string id;
  append_channel_id(id, cr);
  return id;
}

bool xmltv_writer::channel_key::operator==(const channel_key& other) const {
  return tmsid == other.tmsid && size == other.size &&
         std::string_view(headend, size) == std::string_view(other.headend, size);
}

std::size_t xmltv_writer::channel_key_hash::operator()(const channel_key& key) const noexcept {
  return std::hash<std::string_view>{}(std::string_view(key.headend, key.size)) * 31 + key.tmsid;
}

xmltv_writer::channel_key xmltv_writer::key_of(const channel_record& cr) {
  channel_key key{cr.headend_channel.tmsid, 0, {}};
  for (const char c : field_text(cr.headend, sizeof cr.headend)) {
    if (kept_in_id(c)) key.headend[key.size++] = c;
  }
  return key;
}

xmltv_writer::channel_key xmltv_writer::id_key_of(const channel_record& cr) {
  channel_key key = key_of(cr);
  if (key.size == 0) {
    constexpr std::string_view k_stand_in = "orvane";
    k_stand_in.copy(key.headend, k_stand_in.size());
    key.size = static_cast<std::uint8_t>(k_stand_in.size());
  }
  return key;
}

bool xmltv_writer::same_programme::operator()(const programme_ref& a,
                                              const programme_ref& b) const {
  const fixed_program_record& pa = a.show->program.fixed_program_record;
  const fixed_program_record& pb = b.show->program.fixed_program_record;
  if (a.hash != b.hash || pa.event_time != pb.event_time ||
      !(id_key_of(a.show->channel) == id_key_of(b.show->channel)))
    return false;
  if (program_text(pa, k_title) == program_text(pb, k_title)) return true;
  std::string title_a;
  std::string title_b;
  append_title(title_a, *a.show);
  append_title(title_b, *b.show);
  return title_a == title_b;
}

void xmltv_writer::collect(guide_snapshot& ss) {
  programme_keys_.reserve(programme_keys_.size() + ss.shows.size() + ss.channels.size());
  // The arrays move whole: the records, and so the references to them, stay where they are.
  kept_channels_.push_back(std::move(ss.channels));
  kept_shows_.push_back(std::move(ss.shows));
  ss.channels.clear();
  ss.shows.clear();
  for (const guide_channel& gc : kept_channels_.back()) add_show(gc.show);
  for (const show_record& rs : kept_shows_.back()) add_show(rs);
}

// A show that gives a programme not given before adds it, and its channel
// when no programme came on that channel before. The key's hash takes the
// parts of the channel id, the start and the title as written, and no
// string but the title, which is written into a buffer kept between shows.
void xmltv_writer::add_show(const show_record& rs) {
  if (rs.channel.isvalid == 0 || rs.program.isvalid == 0) return;
  const fixed_program_record& prog = rs.program.fixed_program_record;
  // A title of white space alone is no title: XMLTV readers trim it to nothing.
  if (xml_text_is_white_space(program_text(prog, k_title))) return;
  title_.clear();
  append_title(title_, rs);
  const std::size_t hash = (channel_key_hash{}(id_key_of(rs.channel)) * 31 + prog.event_time) * 31 +
                           std::hash<std::string>{}(title_);
  if (!programme_keys_.insert({&rs, hash}).second) return;
  programmes_.push_back(&rs);
  if (channel_keys_.insert(key_of(rs.channel)).second) channels_.push_back(&rs.channel);
}

void xmltv_writer::write_document(output_buffer& out) const {
  out.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  out.put(std::string("<tv generator-info-name=\"guidedump (") + orvane::k_package_name + ") " +
          orvane::k_version + "\">\n");
  std::string element;
  for (const channel_record* cr : channels_) {
    element.clear();
    append_channel(element, *cr);
    out.put(element);
  }
  for (const show_record* rs : programmes_) {
    element.clear();
    append_programme(element, *rs);
    out.put(element);
  }
  out.put("</tv>\n");
}

}  // namespace guidedump
