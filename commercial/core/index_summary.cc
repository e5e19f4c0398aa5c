// index_summary: the records, length and rise of an index in memory.
#include "commercial/core/index_summary.h"

#include "commercial/core/index_record.h"
#include "common/be_cursor.h"

namespace commercial {

namespace {

std::uint64_t timestamp_of(std::span<const std::uint8_t> index, std::uint64_t n) {
  orvane::be_cursor time(index.data() + n * k_index_record_size + k_index_timestamp_offset, 8);
  return get_u64(time);
}

// Offsets wrap as the pass's do: the difference of two time stamps, signed.
std::int64_t offset_between(std::uint64_t base, std::uint64_t timestamp) {
  return static_cast<std::int64_t>(timestamp - base);
}

// The first record from 1 on whose offset is not below offset, or records
// when there is none: a binary search over rising offsets.
std::uint64_t first_at_or_after(std::span<const std::uint8_t> index, std::uint64_t records,
                                std::int64_t offset) {
  const std::uint64_t base = timestamp_of(index, 1);
  std::uint64_t low = 1;
  std::uint64_t high = records;
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (offset_between(base, timestamp_of(index, middle)) < offset) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace

index_summary summarise_index(std::span<const std::uint8_t> index) {
  index_summary summary;
  summary.records = index.size() / k_index_record_size;
  summary.fragment_bytes = index.size() % k_index_record_size;
  if (summary.records < 2) return summary;
  const std::uint64_t base = timestamp_of(index, 1);
  std::int64_t before = 0;
  for (std::uint64_t n = 2; n < summary.records; ++n) {
    const std::int64_t offset = offset_between(base, timestamp_of(index, n));
    if (offset < before && summary.first_fall == 0) summary.first_fall = n;
    before = offset;
  }
  summary.length = before;
  return summary;
}

std::int64_t record_offset_of(std::span<const std::uint8_t> index, std::uint64_t n) {
  return offset_between(timestamp_of(index, 1), timestamp_of(index, n));
}

std::uint64_t nearest_record(std::span<const std::uint8_t> index, std::int64_t offset) {
  const std::uint64_t records = index.size() / k_index_record_size;
  if (records < 2) return 0;
  const std::uint64_t after = first_at_or_after(index, records, offset);
  if (after == 1) return 1;
  if (after == records)
    return first_at_or_after(index, records, record_offset_of(index, records - 1));
  // Compared as distances from the offset, which lies between the two.
  const std::int64_t earlier = record_offset_of(index, after - 1);
  const auto above = static_cast<std::uint64_t>(record_offset_of(index, after)) -
                     static_cast<std::uint64_t>(offset);
  const auto below = static_cast<std::uint64_t>(offset) - static_cast<std::uint64_t>(earlier);
  return below > above ? after : first_at_or_after(index, records, earlier);
}

}  // namespace commercial
