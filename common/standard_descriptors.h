#pragma once
// standard_descriptors: makes sure descriptors 0, 1 and 2 are open before a
// program opens any file of its own. A program started with one of them
// closed would otherwise get that number for the next file it opens, and
// its messages or its output would then be written into that file.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orvane {

// Reserves each closed standard descriptor with /dev/null opened the other
// way round: 0 for writing only, 1 and 2 for reading only, so that reading
// standard input or writing standard output or error still fails with EBADF
// as it did while the descriptor was closed. Returns 0, or -1 when a closed
// descriptor could not be reserved; the program must then open nothing.
inline int reserve_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open, so the open takes exactly fd.
    if (open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY) != fd) return -1;
  }
  return 0;
}

}  // namespace orvane
