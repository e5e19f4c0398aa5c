#pragma once
// The one reader of guidedump's input, for files and standard input alike:
// it reads exactly the bytes asked for from a descriptor, in order, forward
// only, into one buffer of its own that grows as the bytes arrive, so that
// a section that a header claims costs only the bytes that really come. A
// read error, the end of the input and running out of memory for the
// buffer each end a read with what had arrived.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <sys/types.h>

#include "guidedump/core/piece_source.h"

namespace guidedump {

class input_reader : public piece_source {
 public:
  explicit input_reader(int fd) : fd_(fd) {}
  input_reader(const input_reader&) = delete;
  input_reader& operator=(const input_reader&) = delete;

  read_end read(std::size_t size) override;
  std::span<const std::uint8_t> bytes() const override { return view_; }

  // Reads and drops the rest of the input, in small pieces.
  read_end skip_rest();

  // Frees the buffer; the bytes of the last read are gone.
  void release() override;

  // The errno of the read that failed.
  int error() const { return error_; }

 protected:
  // One read of what is there, up to bytes.size() bytes: the count read (0
  // at the end of the input), or -1 with errno set. Tests hand out pieces
  // of their own choosing here.
  virtual ssize_t read_some(std::span<std::uint8_t> bytes);

 private:
  read_end fill(std::size_t size);
  bool grow_to(std::size_t size);
  read_end read_into(std::uint8_t* data, std::size_t size, std::size_t& got);

  int fd_;
  std::span<const std::uint8_t> view_;  // what the last read gave
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t filled_ = 0;
  int error_ = 0;
};

}  // namespace guidedump
