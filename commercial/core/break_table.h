#pragma once
// break_table: where an offset lies among a list's breaks, found with a
// few loads and no branch that depends on the offset, so that time stamps
// in any order cost about the same for each record.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "commercial/core/lists/break_list.h"

namespace commercial {

class break_table {
 public:
  // The table of the breaks, sorted and merged (merge_time_spans).
  explicit break_table(std::span<const time_span> breaks);

  // Whether the offset lies in a break.
  bool in_break(std::int64_t offset) const {
    const std::int64_t clamped = offset < first_ ? first_ : offset > last_ ? last_ : offset;
    const std::uint64_t edges =
        edges_at_or_below(static_cast<std::uint64_t>(clamped) - static_cast<std::uint64_t>(first_));
    return (edges & static_cast<std::uint64_t>(offset == clamped)) != 0;
  }

  // Asks for the bucket of an offset to be brought into the cache, so that
  // an in_break of it a few records later need not wait for memory.
  void prefetch(std::int64_t offset) const {
    if (buckets_.empty()) return;
    // An offset outside the breaks may take any bucket: the last one.
    const std::uint64_t index =
        (static_cast<std::uint64_t>(offset) - static_cast<std::uint64_t>(first_)) >> shift_;
    __builtin_prefetch(buckets_.data() + std::min<std::uint64_t>(index, buckets_.size() - 1));
  }

  // The first break that does not end before the offset (the number of
  // breaks when all do).
  std::size_t first_ending_at_or_after(std::int64_t offset) const {
    if (offset < first_) return 0;
    if (offset > last_) return breaks_;
    return static_cast<std::size_t>(
        edges_at_or_below(static_cast<std::uint64_t>(offset) - static_cast<std::uint64_t>(first_)) /
        2);
  }

 private:
  // A bucket in eight bytes: where its edges start in edges_, whether it
  // holds more than two, and the top 15 bits of the first two's places in
  // the bucket (k_no_mark, above every mark, without one), which settle
  // most compares without edges_.
  struct bucket {
    std::uint32_t from_many;  // from << 1 | many
    std::uint16_t mark[2];
  };
  static constexpr std::uint16_t k_no_mark = 0xFFFF;

  // The edges at or below distance (at most the last break's end less the
  // first break's start): the edges of the buckets before, then the
  // bucket's own by their marks; only a bucket of many edges, or a mark
  // equal to the distance's, needs the edges themselves. Bitwise, not
  // logical, operators keep it free of branches.
  std::uint64_t edges_at_or_below(std::uint64_t distance) const {
    if (buckets_.empty()) return search(edges_.data(), edges_.size(), distance);
    const bucket& b = buckets_[static_cast<std::size_t>(distance >> shift_)];
    const auto mark = static_cast<unsigned>(((distance & low_mask_) << mark_left_) >> mark_right_);
    const unsigned unsure = (b.from_many & 1) | static_cast<unsigned>(mark == b.mark[0]) |
                            static_cast<unsigned>(mark == b.mark[1]);
    if (unsure != 0) [[unlikely]]
      return exact_edges_at_or_below(distance);
    return (b.from_many >> 1) + static_cast<unsigned>(mark > b.mark[0]) +
           static_cast<unsigned>(mark > b.mark[1]);
  }

  // The same from the edges themselves.
  std::uint64_t exact_edges_at_or_below(std::uint64_t distance) const;

  // The values at or below distance among count rising ones.
  static std::uint64_t search(const std::uint64_t* edge, std::size_t count, std::uint64_t distance);

  std::int64_t first_ = 0;  // the first break's start
  std::int64_t last_ = -1;  // the last break's end
  std::size_t breaks_ = 0;
  // Each break's start and the nanosecond after its end, as distances
  // from the first start, but for the last break's end (no offset in
  // [first_, last_] reaches it). An offset lies in a break when an odd
  // number of them are at or below its distance.
  std::vector<std::uint64_t> edges_;
  // The distances cut into buckets 2^shift_ wide, about one for each edge
  // (none when the edges are too many to count in 31 bits); a distance's
  // place in its bucket is distance & low_mask_, its mark that place
  // shifted left by mark_left_, then right by mark_right_.
  unsigned shift_ = 0;
  std::uint64_t low_mask_ = 0;
  unsigned mark_left_ = 0;
  unsigned mark_right_ = 0;
  std::vector<bucket> buckets_;
};

}  // namespace commercial
