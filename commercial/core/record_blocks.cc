// record_blocks: an index in memory handed out in blocks.
#include "commercial/core/record_blocks.h"

#include <algorithm>

#include "commercial/core/index_record.h"

namespace commercial {

// Rounding down keeps records whole across blocks, and the floor of one record keeps a block from
// being empty, which would read as the end: with records of 32 bytes, 100 becomes 96 and 10
// becomes 32.
memory_records::memory_records(std::span<std::uint8_t> bytes, std::size_t block_size)
    : bytes_(bytes),
      block_size_(block_size < k_index_record_size
                      ? k_index_record_size
                      : block_size - block_size % k_index_record_size) {}

std::span<std::uint8_t> memory_records::next_records() {
  const std::size_t whole = bytes_.size() - bytes_.size() % k_index_record_size;
  // Only the call that comes back empty sets ended_, so fragment() stays empty until then.
  if (ended_ || handed_out_ == whole) {
    ended_ = true;
    return {};
  }
  const std::size_t count = std::min(block_size_, whole - handed_out_);
  records_offset_ = handed_out_;
  handed_out_ += count;
  return bytes_.subspan(static_cast<std::size_t>(records_offset_), count);
}

std::span<std::uint8_t> memory_records::fragment() {
  if (!ended_) return {};
  return bytes_.subspan(handed_out_);
}

}  // namespace commercial
