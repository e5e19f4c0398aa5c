#include "guidedump/testing/worst_case_snapshots.h"

#include <cstring>
#include <string>

namespace guidedump {

namespace {

// Latin-1 NEL: not UTF-8 alone, so a keyed JSON text gets its _hex too.
constexpr char k_c1_byte = '\x85';

// A show whose eight texts all start near the front of one full text area:
// each text_len is 2, so each text begins two bytes after the one before
// and runs to the end of the area, whose bytes are pattern repeated.
show_record full_text_show(std::uint32_t tmsid, std::uint32_t event_time,
                           const std::string& pattern) {
  const std::string field(64, pattern[0]);
  channel_record cr = make_channel_record(tmsid, field, field, std::string(8, pattern[0]));
  // Every flag: every named bit, the parts and the movie data.
  program_record prog =
      make_program_record(0xFFFFFFFF, event_time, tmsid, 90, {}, {1, 2}, {0x7F, 35, 1998, 118});
  fixed_program_record& fp = prog.fixed_program_record;
  constexpr std::size_t k_data = 12;  // the parts and movie data at the front of the area
  for (std::size_t i = k_data; i < sizeof fp.text; ++i)
    fp.text[i] = pattern[(i - k_data) % pattern.size()];
  for (int i = 0; i < 8; ++i) {
    fp.text_len[i] = 2;
    fp.text_offset[i] = static_cast<std::uint8_t>(k_data + 2 * static_cast<unsigned>(i));
  }
  fp.record_len = 0;
  // Four distinct genres with names.
  const std::uint8_t genres[4] = {131, 1, 92, 4};
  std::memcpy(fp.genre, genres, sizeof genres);
  show_record rs = make_show_record(cr, prog);
  rs.flags = 0xFFFFFFFF;
  return rs;
}

}  // namespace

snapshot_source category_heavy_snapshot(std::uint32_t count) {
  snapshot_source s;
  s.header = make_header(count);
  s.groups = make_group_data({});
  s.groups.num_categories = 32;
  for (std::uint32_t i = 0; i < 32; ++i) {
    s.groups.category_index[i] = i;
    s.groups.category_name_offset[i] = 0;  // every name is the whole area
  }
  std::memset(s.groups.category_names, k_c1_byte, 512);
  const std::string filled(64, k_c1_byte);
  for (std::uint32_t i = 0; i < count; ++i) {
    guide_channel gc =
        make_guide_channel(1, 0, filled, full_text_show(1000 + i, 1110823200 + 60 * i, filled),
                           make_theme_record(0xFFFFFFFF, 60, filled));
    gc.category = 0xFFFFFFFF;
    gc.days_of_week = 0xFF;
    gc.flags = 0xFF;
    s.channels.push_back(gc);
  }
  return s;
}

snapshot_source credits_heavy_snapshot(std::uint32_t count) {
  snapshot_source s;
  s.header = make_header(1);
  s.groups = make_group_data({});
  s.channels.push_back(make_guide_channel(1, count, "Credits"));
  s.shows.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i)
    s.shows.push_back(full_text_show(1000 + i, 1110823200 + 60 * i, "\";"));
  return s;
}

}  // namespace guidedump
