#pragma once
// Test helper for commercial's unit tests: an anonymous scratch file holding
// given bytes, as the pass reads and writes files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/unique_fd.h"

namespace commercial {

// A file under the system's temporary directory, already unlinked, holding
// bytes and positioned at its start.
inline orvane::unique_fd file_with(const std::string& bytes) {
  std::string name = (std::filesystem::temp_directory_path() / "commercial-test-XXXXXX").string();
  orvane::unique_fd fd(mkstemp(name.data()));
  EXPECT_TRUE(fd.valid());
  unlink(name.c_str());
  EXPECT_EQ(write(fd.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  lseek(fd.get(), 0, SEEK_SET);
  return fd;
}

}  // namespace commercial
