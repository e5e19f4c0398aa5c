#include "commercial/core/break_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace commercial {

namespace {

constexpr std::int64_t k_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t k_min = std::numeric_limits<std::int64_t>::min();

// An offset in [first, last], drawn from r.
std::int64_t offset_within(std::int64_t first, std::int64_t last, std::uint64_t r) {
  const std::uint64_t width = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
  const std::uint64_t step =
      width == std::numeric_limits<std::uint64_t>::max() ? r : r % (width + 1);
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(first) + step);
}

// Lists whose buckets hold no edge, one, a few or thousands (a cluster of
// short breaks beside one far away), at both ends of the offsets.
std::vector<std::pair<std::string, std::vector<time_span>>> lists() {
  std::vector<std::pair<std::string, std::vector<time_span>>> all;
  all.push_back({"none", {}});
  all.push_back({"one nanosecond", {{7, 7}}});
  all.push_back({"all offsets", {{k_min, k_max}}});
  all.push_back({"both ends", {{k_min, k_min + 2}, {-1, 1}, {k_max - 2, k_max}}});
  std::vector<time_span> even;
  for (std::int64_t b = 0; b < 1000; ++b) even.push_back({600 + 100 * b, 630 + 100 * b});
  all.push_back({"even", even});
  std::vector<time_span> cluster;
  for (std::int64_t b = 0; b < 3000; ++b) cluster.push_back({3 * b, 3 * b + 1});
  cluster.push_back({1000000000000, 1000000000005});
  all.push_back({"cluster and one far", cluster});
  std::mt19937_64 random(5);
  std::vector<time_span> uneven;
  for (std::int64_t at = -1000000; uneven.size() < 2000;) {
    const auto length = static_cast<std::int64_t>(random() % (random() % 2 == 0 ? 3 : 100000));
    uneven.push_back({at, at + length});
    at += length + 2 + static_cast<std::int64_t>(random() % (random() % 2 == 0 ? 2 : 1000000));
  }
  all.push_back({"uneven", uneven});
  return all;
}

// Every break's edges and their neighbours, the extremes and random
// offsets: the table agrees with a plain walk through the list on whether
// each lies in a break and on the first break that does not end before it.
TEST(BreakTable, FindsWhatAWalkThroughTheListFinds) {
  std::mt19937_64 random(9);
  for (const auto& [name, breaks] : lists()) {
    SCOPED_TRACE(name);
    const break_table table(breaks);
    std::vector<std::int64_t> offsets = {k_min, k_min + 1, -1, 0, 1, k_max - 1, k_max};
    for (const time_span& b : breaks) {
      for (const std::int64_t o : {b.first, b.last}) {
        offsets.push_back(o);
        if (o > k_min) offsets.push_back(o - 1);
        if (o < k_max) offsets.push_back(o + 1);
      }
      offsets.push_back(offset_within(b.first, b.last, random()));
    }
    for (int i = 0; i < 2000; ++i) offsets.push_back(static_cast<std::int64_t>(random()));
    for (int i = 0; i < 2000 && !breaks.empty(); ++i) {
      offsets.push_back(offset_within(breaks.front().first, breaks.back().last, random()));
    }
    for (const std::int64_t offset : offsets) {
      SCOPED_TRACE(offset);
      std::size_t index = 0;
      while (index < breaks.size() && breaks[index].last < offset) ++index;
      EXPECT_EQ(table.in_break(offset), index < breaks.size() && breaks[index].first <= offset);
      EXPECT_EQ(table.first_ending_at_or_after(offset), index);
      table.prefetch(offset);
    }
  }
}

}  // namespace

}  // namespace commercial
