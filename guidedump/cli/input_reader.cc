#include "guidedump/cli/input_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

// The buffer starts at this size and doubles as bytes arrive, up to the
// size asked for.
constexpr std::size_t k_first_piece = 4096;

}  // namespace

bool input_reader::grow_to(std::size_t size) {
  std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[size]);
  if (!grown) return false;
  if (filled_ != 0) std::memcpy(grown.get(), buffer_.get(), filled_);
  buffer_ = std::move(grown);
  capacity_ = size;
  return true;
}

read_end input_reader::read_into(std::uint8_t* data, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    errno = 0;
    got += std::fread(data + got, 1, size - got, stream_);
    if (got == size) break;
    if (!std::ferror(stream_)) return read_end::input_ended;
    if (errno == EINTR) {
      std::clearerr(stream_);
      continue;
    }
    error_ = errno != 0 ? errno : EIO;
    return read_end::read_error;
  }
  return read_end::complete;
}

read_end input_reader::read(std::size_t size) {
  if (stream_ == nullptr) {
    const std::size_t got = std::min(size, memory_.size());
    view_ = memory_.first(got);
    memory_ = memory_.subspan(got);
    return got == size ? read_end::complete : read_end::input_ended;
  }
  filled_ = 0;
  const read_end end = fill(size);
  view_ = {buffer_.get(), filled_};
  return end;
}

read_end input_reader::fill(std::size_t size) {
  while (filled_ < size) {
    if (filled_ == capacity_ && !grow_to(std::min(size, std::max(k_first_piece, 2 * capacity_)))) {
      return read_end::out_of_memory;
    }
    const std::size_t want = std::min(size, capacity_) - filled_;
    std::size_t got = 0;
    const read_end end = read_into(buffer_.get() + filled_, want, got);
    filled_ += got;
    if (end != read_end::complete) return end;
  }
  return read_end::complete;
}

read_end input_reader::skip_rest() {
  if (stream_ == nullptr) {
    memory_ = {};
    return read_end::complete;
  }
  std::uint8_t piece[k_first_piece];
  for (;;) {
    std::size_t got = 0;
    const read_end end = read_into(piece, sizeof piece, got);
    if (end == read_end::input_ended) return read_end::complete;
    if (end != read_end::complete) return end;
  }
}

void input_reader::release() {
  buffer_.reset();
  capacity_ = 0;
  filled_ = 0;
  view_ = {};
}
