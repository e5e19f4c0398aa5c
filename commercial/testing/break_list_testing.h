#pragma once
// Cases of one break list each for the reader tests: the list's text and
// what reading it gives, checked whole and fed in small pieces.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commercial/core/lists/break_list.h"

namespace commercial {

inline constexpr std::int64_t k_ms = 1000000;

// Each break's first and last time, in nanoseconds.
using spans = std::vector<std::pair<std::int64_t, std::int64_t>>;

struct list_case {
  const char* label;
  std::string text;
  spans expected;
  std::string error;           // empty: read
  const char* rate = nullptr;  // --fps; nullptr: none
  std::uint64_t skipped = 0;   // lines that named no break
};

// Reads c.text as the list name, whole and in pieces of 1 and 7 bytes, and
// checks that each read gives c.error or else c.expected and c.skipped.
inline void check_list(const list_case& c, const std::string& name,
                       list_format format = list_format::automatic) {
  SCOPED_TRACE(c.label);
  break_list_options options;
  options.format = format;
  if (c.rate != nullptr) {
    options.rate = parse_frame_rate(c.rate);
    options.rate_text = c.rate;
  }
  for (const std::size_t piece : {c.text.size() + 1, std::size_t{1}, std::size_t{7}}) {
    SCOPED_TRACE(piece);
    break_list_reader reader(name, options);
    break_list list;
    bool read = true;
    for (std::size_t at = 0; read && at < c.text.size(); at += piece)
      read = reader.feed(std::string_view(c.text).substr(at, piece));
    read = read && reader.finish(list);
    EXPECT_EQ(read, c.error.empty());
    EXPECT_EQ(reader.error(), c.error);
    if (!read) continue;
    spans got;
    for (const time_span& s : list.breaks) got.emplace_back(s.first, s.last);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(list.skipped, c.skipped);
  }
}

}  // namespace commercial
