#include "guidedump/core/output_buffer.h"

#include <cerrno>

void output_buffer::write_out(const char* data, std::size_t size) {
  if (failed_) return;  // the output is already incomplete
  if (out_ == nullptr) {
    failed_ = true;  // no stream: nothing to report in errno
  } else if (std::fwrite(data, 1, size, out_) != size) {
    failed_ = true;
    error_ = errno;
  }
}

int output_buffer::flush() {
  flush_buffer();
  if (out_ != nullptr && !failed_ && std::fflush(out_) != 0) {
    failed_ = true;
    error_ = errno;
  }
  if (!failed_) return 0;
  if (error_ != 0) errno = error_;
  return -1;
}
