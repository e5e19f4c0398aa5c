#pragma once
// Small valid snapshots for the tests: numbered shows, and channels with
// given stored counts whose shows follow in the show section.

#include <cstdint>
#include <string>
#include <vector>

#include "guidedump/testing/snapshot_builder.h"

namespace guidedump {

// Show n: a channel and a program of its own, with show_id n and the event
// time 1000000000 + n.
inline show_record numbered_show(std::uint32_t n) {
  program_texts texts;
  texts.title = "Show " + std::to_string(n);
  show_record rs =
      make_show_record(make_channel_record(100 + n, "CH" + std::to_string(n), "Channel", "HE"),
                       make_program_record(0x3, 1000000000 + n, 100 + n, 30, texts));
  rs.show_id = n;
  return rs;
}

// Channels "Rule 0", "Rule 1", ... with the given stored counts, each with
// show 900 + i and a theme; the show section holds their shows, numbered 1,
// 2, ..., up to max_shows in all.
inline snapshot_source snapshot_with(const std::vector<std::uint32_t>& stored,
                                     std::uint32_t max_shows = 1000) {
  snapshot_source source;
  source.header = make_header(static_cast<std::uint32_t>(stored.size()));
  source.groups = make_group_data({{0, "News"}, {5, "Sports"}});
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    source.channels.push_back(make_guide_channel(1, stored[i], "Rule " + std::to_string(i),
                                                 numbered_show(900 + static_cast<std::uint32_t>(i)),
                                                 make_theme_record(0x4, 60, "news")));
    for (std::uint32_t k = 0; k < stored[i] && n < max_shows; ++k)
      source.shows.push_back(numbered_show(++n));
  }
  return source;
}

}  // namespace guidedump
