#pragma once
// index_stream: the descriptors that carry index records, read and written
// in large blocks. The marking pass edits records inside the input's block
// and hands the block to the output, so no record is copied in memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "commercial/core/record_blocks.h"

namespace commercial {

// Block size of the streams: a whole number of records, and small enough
// that a block read stays in the processor's cache while it is marked and
// written on.
inline constexpr std::size_t k_index_block_size = std::size_t{1} << 17;

// Reads index bytes from a descriptor (file, pipe or terminal) and hands them
// out as runs of whole records. A read gives whatever the descriptor has
// ready, so a slow pipe is processed as its data arrives; a record split
// across reads is put together before it is handed out.
class index_input final : public record_source {
 public:
  // start_offset is the file offset of the first byte read, so that an
  // in-place output can write each record back where it was read.
  explicit index_input(int fd, std::uint64_t start_offset = 0,
                       std::size_t block_size = k_index_block_size);

  // The next whole records, at least one, valid until the next call; their
  // bytes may be changed in place. Empty at the end of the input or after a
  // read error; then fragment() holds the 0 to 31 bytes that did not make a
  // whole record and error() tells which it was.
  std::span<std::uint8_t> next_records() override;

  // The bytes not yet handed out, reading until there are at least count of
  // them (count at most a block), the input ends or a read fails, without
  // handing them out: the next call of next_records() hands them out as
  // usual, and an error it met is reported when they are used up. Valid
  // until the next call.
  std::span<const std::uint8_t> peek(std::size_t count);

  // File offset of the first byte of the records last handed out.
  std::uint64_t records_offset() const override { return records_offset_; }
  // The trailing partial record once next_records() has come back empty.
  std::span<std::uint8_t> fragment() override;
  // 0, or the errno of the read that failed.
  int error() const override { return error_; }

 private:
  // Aligned to a cache line: the kernel copies into such a buffer about
  // twice as fast as into one a few bytes off (as malloc gives it).
  struct aligned_delete {
    void operator()(std::uint8_t* p) const;
  };
  // Moves the bytes not yet handed out to the buffer's start.
  void compact();
  // One read into the buffer's free room. Returns false at the end of the
  // input or after a read error, and for ever after.
  bool read_more();

  int fd_;
  std::unique_ptr<std::uint8_t[], aligned_delete> buffer_;
  std::size_t capacity_;
  std::size_t filled_ = 0;      // bytes in the buffer
  std::size_t handed_out_ = 0;  // bytes at its start given out as records
  std::uint64_t buffer_offset_;
  std::uint64_t records_offset_;
  bool ended_ = false;         // every whole record handed out
  bool source_ended_ = false;  // the descriptor gave its end or an error
  int error_ = 0;
};

// Marked records on a descriptor: a stream output (standard output, or a
// file of its own) receives every byte; an in-place output is the input's
// own file and receives only the records that changed, each at its own
// offset.
class index_output final : public record_sink {
 public:
  static index_output stream(int fd) { return index_output(fd, false); }
  static index_output in_place(int fd) { return index_output(fd, true); }

  int write_block(std::span<const std::uint8_t> bytes) override;
  int rewrite(std::span<const std::uint8_t> bytes, std::uint64_t offset) override;

 private:
  index_output(int fd, bool in_place) : record_sink(in_place), fd_(fd) {}
  int fd_;
};

}  // namespace commercial
