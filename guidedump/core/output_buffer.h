#pragma once
// The buffered output every writer prints through: bytes gather in one
// 64 KiB buffer and go to the byte sink in large pieces, since a big
// snapshot prints millions of short lines. The first failed write is
// remembered, with its error number, and nothing more is written after it.

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/byte_sink.h"

namespace guidedump {

class output_buffer {
 public:
  static constexpr std::size_t k_size = 64 * 1024;

  explicit output_buffer(orvane::byte_sink& out) : out_(out) {}
  output_buffer(const output_buffer&) = delete;
  output_buffer& operator=(const output_buffer&) = delete;

  // Room for size bytes (at most k_size) at the end of the buffer; commit
  // then says where the bytes written there end, which must lie within the
  // room reserved.
  char* reserve(std::size_t size) {
    assert(size <= k_size);
    if (size > k_size - used_) flush_buffer();
#ifndef NDEBUG
    reserved_end_ = used_ + size;
#endif
    return buffer_ + used_;
  }
  // Whether reserve(size) needs no flush: writers test it first to keep
  // their common path free of calls.
  bool has_room(std::size_t size) const { return size <= k_size - used_; }
  void commit(const char* end) {
    const auto used = static_cast<std::size_t>(end - buffer_);
#ifndef NDEBUG
    assert(used >= used_ && used <= reserved_end_);
#endif
    used_ = used;
  }

  void put(const char* data, std::size_t size) {
    if (size > k_size - used_) {
      flush_buffer();
      if (size >= k_size) {
        write_out(data, size);
        return;
      }
    }
    std::memcpy(buffer_ + used_, data, size);
    used_ += size;
  }
  void put(std::string_view text) { put(text.data(), text.size()); }
  void put(char c) {
    if (used_ == k_size) flush_buffer();
    buffer_[used_++] = c;
  }

  // Hands every buffered byte to the sink. Returns 0, or the error number
  // of the first write that failed so far.
  int flush() {
    flush_buffer();
    return error_;
  }
  bool failed() const { return error_ != 0; }

 private:
  void flush_buffer() {
    if (used_ == 0) return;
    write_out(buffer_, used_);
    used_ = 0;
  }
  void write_out(const char* data, std::size_t size);

  orvane::byte_sink& out_;
  std::size_t used_ = 0;
#ifndef NDEBUG
  std::size_t reserved_end_ = 0;  // where the room of the last reserve ends, checked by commit
#endif
  int error_ = 0;
  char buffer_[k_size];
};

}  // namespace guidedump
