#pragma once
// What the guidedump black-box tests share: run options, a test with its
// own scratch directory, a FIFO fed from another thread, and listings taken
// apart into lines and checked for well-formed blocks.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

inline std::string text_of(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

inline run_options in_directory(const std::string& path) {
  run_options options;
  options.directory = path;
  return options;
}
inline run_options stdin_from(const std::string& path) {
  run_options options;
  options.stdin_path = path;
  return options;
}
inline run_options stdout_to(const std::string& path) {
  run_options options;
  options.stdout_path = path;
  return options;
}
inline run_options with_environment(const std::string& entry) {
  run_options options;
  options.environment.push_back(entry);
  return options;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// "" when the listing is not empty, every line of it sits at the indent of
// its block, every line inside a block is a block or a value line, and
// every block that opens also closes; otherwise the first fault.
inline std::string block_fault(const std::string& listing) {
  if (listing.empty() || listing.back() != '\n') return "listing does not end with a newline";
  std::size_t depth = 0;
  std::size_t number = 0;
  for (const std::string& line : lines_of(listing)) {
    ++number;
    const std::size_t indent = line.find_first_not_of(' ');
    const std::string where = "line " + std::to_string(number) + " \"" + line + "\": ";
    if (indent == std::string::npos) return where + "blank";
    if (line == std::string(indent, ' ') + "}") {
      if (depth == 0) return where + "closes no block";
      --depth;
      if (indent != 2 * depth) return where + "wrong indent";
    } else {
      if (indent != 2 * depth) return where + "wrong indent";
      if (line.size() >= 2 && line.compare(line.size() - 2, 2, " {") == 0) {
        ++depth;
      } else if (depth == 0 || line.find('\t') == std::string::npos) {
        return where + "not a value line";
      }
    }
  }
  return depth == 0 ? "" : "blocks left open";
}

// Writes all of bytes to fd; false when the reader stopped taking them.
inline bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes bytes into a FIFO from another thread while the program reads it,
// in pieces of piece bytes with a pause after each, like a slow producer at
// the other end of a pipe. A reader that goes away early is no fault of the
// writer's.
class fifo_feeder {
 public:
  fifo_feeder(const std::string& path, std::string bytes,
              std::size_t piece = std::numeric_limits<std::size_t>::max(),
              std::chrono::microseconds pause = std::chrono::microseconds(0))
      : thread_([path, bytes, piece, pause] {
          const int fd = open(path.c_str(), O_WRONLY);
          if (fd < 0) return;
          for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t n = std::min(piece, bytes.size() - at);
            if (!write_all(fd, std::string_view(bytes).substr(at, n))) break;
            at += n;
            std::this_thread::sleep_for(pause);
          }
          close(fd);
        }) {}
  ~fifo_feeder() { thread_.join(); }
  fifo_feeder(const fifo_feeder&) = delete;
  fifo_feeder& operator=(const fifo_feeder&) = delete;

 private:
  std::thread thread_;
};

// A test with a scratch directory of its own, where it writes its inputs.
class scratch_test : public testing::Test {
 protected:
  // Writes bytes to the file name in the scratch directory; returns its path.
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir_.file(name);
    write_file(path, text_of(bytes));
    return path;
  }
  temp_dir dir_;
};
