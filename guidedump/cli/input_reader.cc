/*
 * Reads a descriptor forward in sections of an exact size. A read empties the buffer and has
 * fill() grow it step by step, while read_into() repeats read_some() until the wanted bytes, the
 * end or an error has come. The buffer is reused, so a section's bytes must be used before the
 * next read.
 */
#include "guidedump/cli/input_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "common/descriptor_io.h"

namespace guidedump {

namespace {

// The buffer starts at this size and doubles as bytes arrive, up to the
// size asked for.
constexpr std::size_t k_first_piece = 4096;

}  // namespace

// The old buffer stays in place when the allocation fails, so the bytes already read can still be
// handed out.
bool input_reader::grow_to(std::size_t size) {
  std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[size]);
  if (!grown) return false;
  if (filled_ != 0) std::memcpy(grown.get(), buffer_.get(), filled_);
  buffer_ = std::move(grown);
  capacity_ = size;
  return true;
}

ssize_t input_reader::read_some(std::span<std::uint8_t> bytes) {
  return orvane::read_some(fd_, bytes);
}

read_end input_reader::read_into(std::uint8_t* data, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t count = read_some(std::span<std::uint8_t>(data + got, size - got));
    if (count == 0) return read_end::input_ended;
    if (count < 0) {
      // An errno of 0 becomes EIO, so that error() gives a reason after every failed read.
      error_ = errno != 0 ? errno : EIO;
      return read_end::read_error;
    }
    got += static_cast<std::size_t>(count);
  }
  return read_end::complete;
}

read_end input_reader::read(std::size_t size) {
  filled_ = 0;
  const read_end end = fill(size);
  view_ = {buffer_.get(), filled_};
  return end;
}

// A first read of 10000 bytes grows the buffer to 4096, 8192 and then 10000, each step only once
// the last is full.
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

}  // namespace guidedump
