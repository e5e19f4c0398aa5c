#pragma once
// index_summary: what a viewer of an index in memory needs besides the
// pass: its records, its length, whether its times rise (so that a break
// is one run of records), and the record nearest a time. Offsets are as
// the pass takes them: nanoseconds from record 1's time stamp.

#include <cstddef>
#include <cstdint>
#include <span>

namespace commercial {

struct index_summary {
  std::uint64_t records = 0;       // whole records, record 0 included
  std::size_t fragment_bytes = 0;  // 0 to 31 bytes after the last whole record
  std::int64_t length = 0;         // the last record's offset (0 without a record 1)
  std::uint64_t first_fall = 0;    // the first record whose offset is below its
                                   // predecessor's (from record 2 on); 0 if none
};

// One read of every time stamp.
index_summary summarise_index(std::span<const std::uint8_t> index);

// The offset of record n, 1 <= n < the number of records.
std::int64_t record_offset_of(std::span<const std::uint8_t> index, std::uint64_t n);

// In an index whose times rise: the record from 1 on whose offset is
// nearest to offset, the first of equals, and the earlier of two as near;
// 0 when there is no record 1.
std::uint64_t nearest_record(std::span<const std::uint8_t> index, std::int64_t offset);

}  // namespace commercial
