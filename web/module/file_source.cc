#include "web/module/file_source.h"

#include <emscripten.h>

#include <new>

// Up to size bytes of the file from offset, put at into: the count put
// there (fewer at the file's end), or -1 when the file could not be read.
EM_JS(int, js_read_piece, (double offset, std::uint8_t* into, std::size_t size), {
  const bytes = Module.onRead(offset, size);
  if (!bytes) return -1;
  const got = Math.min(bytes.length, size);
  HEAPU8.set(bytes.subarray(0, got), into);
  return got;
});

namespace viewer {

guidedump::read_end file_source::read(std::size_t size) {
  view_ = {};
  if (size > capacity_) {
    buffer_.reset();
    capacity_ = 0;
    buffer_.reset(new (std::nothrow) std::uint8_t[size]);
    if (!buffer_) return guidedump::read_end::out_of_memory;
    capacity_ = size;
  }
  const int got = js_read_piece(static_cast<double>(offset_), buffer_.get(), size);
  if (got < 0) return guidedump::read_end::read_error;
  const auto count = static_cast<std::size_t>(got);
  offset_ += count;
  view_ = {buffer_.get(), count};
  return count == size ? guidedump::read_end::complete : guidedump::read_end::input_ended;
}

void file_source::release() {
  view_ = {};
  buffer_.reset();
  capacity_ = 0;
}

}  // namespace viewer
