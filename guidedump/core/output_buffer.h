#pragma once
// The buffered output every writer prints through: bytes gather in one
// 64 KiB buffer and go to the stream in large pieces, since a big snapshot
// prints millions of short lines. The first failed write is remembered,
// with its errno, and nothing more is written after it.

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

class output_buffer {
 public:
  static constexpr std::size_t k_size = 64 * 1024;

  // A null stream drops every byte and counts as a failure.
  explicit output_buffer(std::FILE* out) : out_(out) {}
  output_buffer(const output_buffer&) = delete;
  output_buffer& operator=(const output_buffer&) = delete;

  // Room for size bytes (at most k_size) at the end of the buffer; commit
  // then says where the bytes written there end.
  char* reserve(std::size_t size) {
    if (size > k_size - used_) flush_buffer();
    return buffer_ + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_); }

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

  // Hands every buffered byte to the stream and flushes it. Returns 0, or
  // -1 when any write has failed so far, with errno set to that of the
  // first failure (when the stream set one).
  int flush();
  bool failed() const { return failed_; }

 private:
  void flush_buffer() {
    if (used_ == 0) return;
    write_out(buffer_, used_);
    used_ = 0;
  }
  void write_out(const char* data, std::size_t size);

  std::FILE* out_;
  std::size_t used_ = 0;
  bool failed_ = false;
  int error_ = 0;
  char buffer_[k_size];
};
