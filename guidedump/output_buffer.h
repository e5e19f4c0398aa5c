/*
 * Gathers bytes in a string and passes them to the stream once 65536 or more are waiting, or when
 * flush is called. After a failed write, later bytes are still accepted but dropped, so callers
 * may keep writing and ask once at the end.
 */
#pragma once
// The buffered output every writer writes through, handed to a FILE* in
// large pieces; remembers the first failed write.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

class output_buffer {
 public:
  explicit output_buffer(std::FILE* out) : out_(out) { bytes_.reserve(k_size); }
  void put(const char* data, std::size_t size) {
    bytes_.append(data, size);
    if (bytes_.size() >= k_size) hand_over();
  }
  void put(std::string_view text) { put(text.data(), text.size()); }
  int flush() {
    hand_over();
    if (!failed_ && std::fflush(out_) != 0) note_failure();
    // Brings back the errno of the first failure, which later calls may have overwritten.
    if (failed_) errno = error_;
    return failed_ ? -1 : 0;
  }
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t k_size = 1 << 16;
  void hand_over() {
    if (!bytes_.empty() && !failed_ && std::fwrite(bytes_.data(), 1, bytes_.size(), out_) != bytes_.size())
      note_failure();
    bytes_.clear();
  }
  void note_failure() {
    failed_ = true;
    error_ = errno;
  }
  std::FILE* out_;
  std::string bytes_;
  bool failed_ = false;
  int error_ = 0;
};
