#pragma once
// descriptor_io: the programs' one place for reads and writes on file
// descriptors, with one rule for interrupted calls (EINTR: try again) and
// one for a descriptor that takes nothing (a failure, EIO), and the byte
// sink over a descriptor.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/byte_sink.h"

namespace orvane {

// At the descriptor's own position, for write_all.
inline constexpr std::int64_t k_at_position = -1;

// Writes every byte: at the descriptor's own position when offset is
// k_at_position, else at offset (pwrite), leaving the position alone.
// Returns 0, or -1 with errno set.
int write_all(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset = k_at_position);
int write_all(int fd, std::string_view bytes, std::int64_t offset = k_at_position);

// Reads what is there, up to bytes.size() bytes, waiting for at least one.
// Returns the count read (0 at the end of the input), or -1 with errno set.
ssize_t read_some(int fd, std::span<std::uint8_t> bytes);
ssize_t read_some(int fd, std::span<char> bytes);

// A byte sink that writes each piece to a descriptor as it comes.
class descriptor_sink final : public byte_sink {
 public:
  explicit descriptor_sink(int fd) : fd_(fd) {}
  using byte_sink::write;
  int write(std::string_view bytes) override;

 private:
  int fd_;
};

}  // namespace orvane
