#pragma once
// index_stream: the descriptors that carry index records, read and written
// in large blocks. The marking pass edits records inside the input's block
// and hands the block to the output, so no record is copied in memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "common/unique_fd.h"

namespace commercial {

// Block size of the streams: a whole number of records.
inline constexpr std::size_t k_index_block_size = std::size_t{1} << 19;

// Reads index bytes from a descriptor (file, pipe or terminal) and hands them
// out as runs of whole records. A read gives whatever the descriptor has
// ready, so a slow pipe is processed as its data arrives; a record split
// across reads is put together before it is handed out.
class index_input {
 public:
  // start_offset is the file offset of the first byte read, so that an
  // in-place output can write each record back where it was read.
  explicit index_input(int fd, std::uint64_t start_offset = 0,
                       std::size_t block_size = k_index_block_size);

  // The next whole records, at least one, valid until the next call; their
  // bytes may be changed in place. Empty at the end of the input or after a
  // read error; then fragment() holds the 0 to 31 bytes that did not make a
  // whole record and error() tells which it was.
  std::span<std::uint8_t> next_records();

  // The bytes not yet handed out, reading until there are at least count of
  // them (count at most a block), the input ends or a read fails, without
  // handing them out: the next call of next_records() hands them out as
  // usual, and an error it met is reported when they are used up. Valid
  // until the next call.
  std::span<const std::uint8_t> peek(std::size_t count);

  // File offset of the first byte of the records last handed out.
  std::uint64_t records_offset() const { return records_offset_; }
  // The trailing partial record once next_records() has come back empty.
  std::span<std::uint8_t> fragment();
  // 0, or the errno of the read that failed.
  int error() const { return error_; }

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
  std::size_t filled_ = 0;     // bytes in the buffer
  std::size_t handed_out_ = 0;  // bytes at its start given out as records
  std::uint64_t buffer_offset_;
  std::uint64_t records_offset_;
  bool ended_ = false;         // every whole record handed out
  bool source_ended_ = false;  // the descriptor gave its end or an error
  int error_ = 0;
};

// Writes all of bytes to fd, retrying after a signal and after a short
// write: at the descriptor's own position when offset is k_at_position, or
// else at offset in the file, leaving the position alone. Returns 0, or -1
// with errno set (EIO for a descriptor that takes no bytes at all).
inline constexpr std::int64_t k_at_position = -1;
int write_everything(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset);

// Where marked records go. A stream output (standard output, or a file of
// its own) receives every byte; an in-place output is the input's own file
// and receives only the records that changed, each at its own offset.
class index_output {
 public:
  static index_output stream(int fd) { return index_output(fd, false); }
  static index_output in_place(int fd) { return index_output(fd, true); }

  bool is_in_place() const { return in_place_; }
  // Bytes that follow the previous ones in the stream; ignored in place,
  // where they already lie in the file. Returns 0, or -1 with errno set.
  int write_block(std::span<const std::uint8_t> bytes);
  // Changed bytes that belong at offset of the file; ignored by a stream
  // output, which gets them through write_block. Returns 0, or -1 with errno.
  int rewrite(std::span<const std::uint8_t> bytes, std::uint64_t offset);

 private:
  index_output(int fd, bool in_place) : fd_(fd), in_place_(in_place) {}
  int fd_;
  bool in_place_;
};

// The changed records of one block of an in-place output, gathered into
// runs of neighbours, so that each run goes back in one positioned write.
class changed_runs {
 public:
  // block is the records last handed out, which lie at block_offset.
  changed_runs(std::span<const std::uint8_t> block, std::uint64_t block_offset, index_output& output)
      : block_(block), block_offset_(block_offset), output_(output) {}

  // The record at offset at of the block has changed; a record that does
  // not follow the run writes the run first. Returns 0, or -1 with errno
  // set when a write failed.
  int add(std::size_t at, std::size_t record_size) {
    if (end_ != at) {
      if (flush() != 0) return -1;
      begin_ = at;
    }
    end_ = at + record_size;
    return 0;
  }
  // Writes the run not yet written. Returns 0, or -1 with errno set.
  int flush() {
    if (end_ == begin_) return 0;
    const int written = output_.rewrite(block_.subspan(begin_, end_ - begin_), block_offset_ + begin_);
    begin_ = end_;
    return written;
  }

 private:
  std::span<const std::uint8_t> block_;
  std::uint64_t block_offset_;
  index_output& output_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace commercial
