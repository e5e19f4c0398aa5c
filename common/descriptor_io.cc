// descriptor_io: reads and writes on descriptors, interrupted calls retried.
#include "common/descriptor_io.h"

#include <unistd.h>

#include <cerrno>

namespace orvane {

int write_all(int fd, std::string_view bytes, std::int64_t offset) {
  const char* pos = bytes.data();
  std::size_t left = bytes.size();
  // Empty input skips the loop and succeeds without touching fd, even an invalid one.
  while (left != 0) {
    const ssize_t put =
        offset < 0 ? ::write(fd, pos, left) : ::pwrite(fd, pos, left, static_cast<off_t>(offset));
    if (put < 0) {
      // An interrupted call took no bytes, so pos, left and offset still describe the same
      // remaining work.
      if (errno == EINTR) continue;
      return -1;
    }
    if (put == 0) {
      errno = EIO;  // a descriptor that takes nothing would stall the writer for ever
      return -1;
    }
    pos += put;
    left -= static_cast<std::size_t>(put);
    // pwrite leaves the descriptor's position alone, so the offset is advanced here: after 3 of 10
    // bytes at offset 100, the next call writes 7 at 103.
    if (offset >= 0) offset += put;
  }
  return 0;
}

int write_all(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset) {
  return write_all(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                   offset);
}

ssize_t read_some(int fd, std::span<char> bytes) {
  for (;;) {
    const ssize_t got = ::read(fd, bytes.data(), bytes.size());
    // errno has meaning only after a negative result, so got is tested first; zero, the end of
    // input, is returned as it is.
    if (got >= 0 || errno != EINTR) return got;
  }
}

ssize_t read_some(int fd, std::span<std::uint8_t> bytes) {
  return read_some(fd, std::span<char>(reinterpret_cast<char*>(bytes.data()), bytes.size()));
}

int descriptor_sink::write(std::string_view bytes) {
  return write_all(fd_, bytes) == 0 ? 0 : errno;
}

}  // namespace orvane
