#pragma once
// unique_fd: an owned file descriptor, closed when its owner goes unless it
// was released first.

#include <unistd.h>

#include <utility>

namespace orvane {

class unique_fd {
 public:
  unique_fd() = default;
  explicit unique_fd(int fd) : fd_(fd) {}
  ~unique_fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  unique_fd(unique_fd&& other) noexcept : fd_(other.release()) {}
  unique_fd& operator=(unique_fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.release();
    }
    return *this;
  }
  unique_fd(const unique_fd&) = delete;
  unique_fd& operator=(const unique_fd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives up ownership: returns the descriptor, which is no longer closed.
  int release() { return std::exchange(fd_, -1); }
  // Closes the descriptor now; returns 0, or -1 with errno set when the
  // close reported an error (a write that failed late, on some file
  // systems). The descriptor is gone either way, so a close is never retried.
  int close() {
    const int fd = release();
    if (fd < 0) return 0;
    return ::close(fd) == 0 ? 0 : -1;
  }

 private:
  int fd_ = -1;
};

}  // namespace orvane
