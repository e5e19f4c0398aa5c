// index_stream: block reads and writes of index records on descriptors.
#include "commercial/cli/index_stream.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "commercial/core/index_record.h"
#include "common/descriptor_io.h"

namespace commercial {

namespace {

// Allocation and release must name the same alignment, so both take it from here.
constexpr std::align_val_t k_buffer_alignment{64};

}  // namespace

// The capacity is a whole number of records and at least one: with 32-byte records, a block_size
// of 100 gives 96 and one of 10 gives 32.
index_input::index_input(int fd, std::uint64_t start_offset, std::size_t block_size)
    : fd_(fd),
      capacity_(block_size < k_index_record_size ? k_index_record_size
                                                 : block_size - block_size % k_index_record_size),
      buffer_offset_(start_offset),
      records_offset_(start_offset) {
  buffer_.reset(static_cast<std::uint8_t*>(::operator new[](capacity_, k_buffer_alignment)));
}

void index_input::aligned_delete::operator()(std::uint8_t* p) const {
  ::operator delete[](p, k_buffer_alignment);
}

void index_input::compact() {
  // Keep the partial record that followed the last records handed out.
  const std::size_t kept = filled_ - handed_out_;
  if (kept != 0 && handed_out_ != 0) std::memmove(buffer_.get(), buffer_.get() + handed_out_, kept);
  // Advancing by the bytes dropped keeps this the file offset of the buffer's first byte; with
  // handed_out_ then zero, a second call in a row changes nothing.
  buffer_offset_ += handed_out_;
  filled_ = kept;
  handed_out_ = 0;
}

bool index_input::read_more() {
  while (!source_ended_) {
    const ssize_t got =
        orvane::read_some(fd_, std::span(buffer_.get() + filled_, capacity_ - filled_));
    if (got < 0) {
      // Bytes read before the error stay in the buffer, so whole records among them are still
      // handed out before the input ends.
      error_ = errno;
      source_ended_ = true;
    } else if (got == 0) {
      source_ended_ = true;
    } else {
      filled_ += static_cast<std::size_t>(got);
      return true;
    }
  }
  return false;
}

std::span<std::uint8_t> index_input::next_records() {
  if (ended_) return {};
  compact();
  while (filled_ < k_index_record_size) {
    if (!read_more()) {
      ended_ = true;
      return {};
    }
  }
  // With 70 bytes filled, 64 go out and the last 6 wait for the next compact().
  handed_out_ = filled_ - filled_ % k_index_record_size;
  records_offset_ = buffer_offset_;
  return {buffer_.get(), handed_out_};
}

std::span<const std::uint8_t> index_input::peek(std::size_t count) {
  if (ended_) return {};
  compact();
  // A full buffer has no free room to read into, so a larger count could never be met.
  if (count > capacity_) count = capacity_;
  while (filled_ < count && read_more()) {
  }
  return {buffer_.get(), filled_};
}

std::span<std::uint8_t> index_input::fragment() {
  if (!ended_) return {};
  return {buffer_.get() + handed_out_, filled_ - handed_out_};
}

int index_output::write_block(std::span<const std::uint8_t> bytes) {
  // Each kind of output turns one of the two writers into a successful no-op, so a caller may call
  // both.
  if (is_in_place()) return 0;
  return orvane::write_all(fd_, bytes) == 0 ? 0 : errno;
}

int index_output::rewrite(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  if (!is_in_place()) return 0;
  return orvane::write_all(fd_, bytes, static_cast<std::int64_t>(offset)) == 0 ? 0 : errno;
}

}  // namespace commercial
