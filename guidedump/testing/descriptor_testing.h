#pragma once
// Descriptors for the shell's tests: a file in memory that holds given bytes.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "common/descriptor_io.h"
#include "common/unique_fd.h"

namespace guidedump {

// A descriptor of a file in memory that holds bytes, read from its start.
inline orvane::unique_fd fd_holding(const std::vector<std::uint8_t>& bytes) {
  orvane::unique_fd fd(memfd_create("guidedump-test", MFD_CLOEXEC));
  if (!fd.valid() || orvane::write_all(fd.get(), std::span<const std::uint8_t>(bytes)) != 0 ||
      lseek(fd.get(), 0, SEEK_SET) != 0) {
    ADD_FAILURE() << "no file in memory";
    return {};
  }
  return fd;
}

}  // namespace guidedump
