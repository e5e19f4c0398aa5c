#pragma once
// record_blocks: where the marking pass takes index records from and where
// it hands them, in blocks of whole records. The pass edits records inside
// the source's block and hands the block on, so no record is copied. The
// shell's descriptors, and memory, stand behind these.

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/byte_sink.h"

namespace commercial {

// Hands out an index as runs of whole records.
class record_source {
 public:
  virtual ~record_source() = default;
  // The next whole records, at least one, valid until the next call; their
  // bytes may be changed in place. Empty at the end of the input or after a
  // read error; then fragment() holds the 0 to 31 bytes that did not make a
  // whole record and error() tells which it was.
  virtual std::span<std::uint8_t> next_records() = 0;
  // Offset in the index of the first byte of the records last handed out.
  virtual std::uint64_t records_offset() const = 0;
  // The trailing partial record once next_records() has come back empty.
  virtual std::span<std::uint8_t> fragment() = 0;
  // 0, or the error number of the read that failed.
  virtual int error() const = 0;
};

// Where marked records go. A stream receives every byte; an in-place
// output is the source's own file and receives only the records that
// changed, each at its own offset.
class record_sink {
 public:
  virtual ~record_sink() = default;
  bool is_in_place() const { return in_place_; }
  // Bytes that follow the previous ones in the stream; ignored in place,
  // where they already lie in the file. Returns 0, or an error number.
  virtual int write_block(std::span<const std::uint8_t> bytes) = 0;
  // Changed bytes that belong at offset of the file; ignored by a stream,
  // which gets them through write_block. Returns 0, or an error number.
  virtual int rewrite(std::span<const std::uint8_t> bytes, std::uint64_t offset) = 0;

 protected:
  explicit record_sink(bool in_place) : in_place_(in_place) {}

 private:
  bool in_place_;
};

// An index in memory, handed out in blocks of at most block_size bytes
// (rounded down to whole records, at least one record).
class memory_records final : public record_source {
 public:
  explicit memory_records(std::span<std::uint8_t> bytes, std::size_t block_size = SIZE_MAX);
  std::span<std::uint8_t> next_records() override;
  std::uint64_t records_offset() const override { return records_offset_; }
  std::span<std::uint8_t> fragment() override;
  int error() const override { return 0; }

 private:
  std::span<std::uint8_t> bytes_;
  std::size_t block_size_;
  std::size_t handed_out_ = 0;
  std::uint64_t records_offset_ = 0;
  bool ended_ = false;
};

// Every byte to a byte sink, as a stream.
class stream_records final : public record_sink {
 public:
  explicit stream_records(orvane::byte_sink& sink) : record_sink(false), sink_(sink) {}
  int write_block(std::span<const std::uint8_t> bytes) override { return sink_.write(bytes); }
  int rewrite(std::span<const std::uint8_t>, std::uint64_t) override { return 0; }

 private:
  orvane::byte_sink& sink_;
};

// In place in memory: the changed records already lie where they belong.
class memory_in_place final : public record_sink {
 public:
  memory_in_place() : record_sink(true) {}
  int write_block(std::span<const std::uint8_t>) override { return 0; }
  int rewrite(std::span<const std::uint8_t>, std::uint64_t) override { return 0; }
};

// The changed records of one block of an in-place output, gathered into
// runs of neighbours, so that each run goes back in one positioned write.
class changed_runs {
 public:
  // block is the records last handed out, which lie at block_offset.
  changed_runs(std::span<const std::uint8_t> block, std::uint64_t block_offset, record_sink& output)
      : block_(block), block_offset_(block_offset), output_(output) {}

  // The record at offset at of the block has changed; a record that does
  // not follow the run writes the run first. Returns 0, or an error number.
  int add(std::size_t at, std::size_t record_size) {
    if (end_ != at) {
      if (const int error = flush(); error != 0) return error;
      begin_ = at;
    }
    end_ = at + record_size;
    return 0;
  }
  // Writes the run not yet written. Returns 0, or an error number.
  int flush() {
    if (end_ == begin_) return 0;
    const int error =
        output_.rewrite(block_.subspan(begin_, end_ - begin_), block_offset_ + begin_);
    begin_ = end_;
    return error;
  }

 private:
  std::span<const std::uint8_t> block_;
  std::uint64_t block_offset_;
  record_sink& output_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace commercial
