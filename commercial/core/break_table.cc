// break_table: the edges of a break list in buckets.
#include "commercial/core/break_table.h"

#include <limits>

namespace commercial {

break_table::break_table(std::span<const time_span> breaks) : breaks_(breaks.size()) {
  // Without breaks, first_ stays 0 and last_ stays -1, so in_break clamps each offset to a
  // different value and answers no.
  if (!breaks.empty()) {
    first_ = breaks.front().first;
    last_ = breaks.back().last;
  }
  // Subtracting as unsigned keeps the distance exact even when the list spans more than a signed
  // 64-bit integer can hold.
  const auto distance = [&](std::int64_t offset) {
    return static_cast<std::uint64_t>(offset) - static_cast<std::uint64_t>(first_);
  };
  for (std::size_t i = 0; i < breaks.size(); ++i) {
    edges_.push_back(distance(breaks[i].first));
    // Below the next break's start, so the nanosecond after fits.
    if (i + 1 < breaks.size()) edges_.push_back(distance(breaks[i].last) + 1);
  }
  const std::size_t count = edges_.size();
  // A bucket keeps its starting edge in 31 bits beside the many flag; with buckets_ left empty,
  // lookups search all of edges_ instead.
  if (count == 0 || count >= std::size_t{1} << 31) return;
  // Breaks 1000-1010 and 1100-1110 give edges 0, 11 and 100 and a width of 110, so shift_ becomes
  // 6 and there are two buckets.
  const std::uint64_t width = distance(last_);
  while (shift_ < 63 && (width >> shift_) >= count) ++shift_;
  low_mask_ = (std::uint64_t{1} << shift_) - 1;
  mark_left_ = shift_ < 15 ? 15 - shift_ : 0;
  mark_right_ = shift_ > 15 ? shift_ - 15 : 0;
  const std::uint64_t buckets = (width >> shift_) + 1;
  buckets_.resize(static_cast<std::size_t>(buckets));
  std::size_t next = 0;
  for (std::uint64_t index = 0; index < buckets; ++index) {
    bucket& b = buckets_[static_cast<std::size_t>(index)];
    // The edges rise, so one cursor deals them out in a single pass; an empty bucket still records
    // how many edges precede it.
    const std::size_t from = next;
    while (next < count && edges_[next] >> shift_ == index) ++next;
    const std::size_t held = next - from;
    b.from_many = static_cast<std::uint32_t>(from << 1 | (held > 2 ? 1 : 0));
    b.mark[0] = b.mark[1] = k_no_mark;
    for (std::size_t i = 0; i < 2 && i < held; ++i) {
      b.mark[i] =
          static_cast<std::uint16_t>(((edges_[from + i] & low_mask_) << mark_left_) >> mark_right_);
    }
  }
}

std::uint64_t break_table::exact_edges_at_or_below(std::uint64_t distance) const {
  if (buckets_.empty()) return search(edges_.data(), edges_.size(), distance);
  const std::size_t index = static_cast<std::size_t>(distance >> shift_);
  const std::size_t from = buckets_[index].from_many >> 1;
  const std::size_t to =
      index + 1 < buckets_.size() ? buckets_[index + 1].from_many >> 1 : edges_.size();
  return from + search(edges_.data() + from, to - from, distance);
}

std::uint64_t break_table::search(const std::uint64_t* edge, std::size_t count,
                                  std::uint64_t distance) {
  // Halves the range with a conditional move, not a branch: the steps are
  // as many for every distance.
  if (count == 0) return 0;
  const std::uint64_t* base = edge;
  while (count > 1) {
    const std::size_t half = count / 2;
    base = base[half] <= distance ? base + half : base;
    count -= half;
  }
  // The loop never tests the first edge, so base itself may lie above distance. Edges 0, 11, 100
  // and distance 11 give 2.
  return static_cast<std::uint64_t>(base - edge) + std::uint64_t{*base <= distance};
}

}  // namespace commercial
