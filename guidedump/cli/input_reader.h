#pragma once
// The one reader of guidedump's input, for files and standard input alike:
// it reads exactly the bytes asked for, in order, forward only, into one
// buffer of its own that grows as the bytes arrive, so that a section that
// a header claims costs only the bytes that really come. Interrupted reads
// are taken up again; a read error, the end of the input and running out
// of memory for the buffer each end a read with what had arrived.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

enum class read_end {
  complete,       // every byte asked for is there
  input_ended,    // the input ended first
  read_error,     // a read failed; error() says why
  out_of_memory,  // the buffer could not grow to the size asked for
};

class input_reader {
 public:
  explicit input_reader(std::FILE* stream) : stream_(stream) {}
  // An input that lies in memory already: reads hand out its bytes in
  // place, without copying.
  explicit input_reader(std::span<const std::uint8_t> bytes) : memory_(bytes) {}

  // Reads the next size bytes. bytes() then holds them, or those that came
  // before the input ended or the read failed, until the next read.
  read_end read(std::size_t size);
  std::span<const std::uint8_t> bytes() const { return view_; }

  // Reads and drops the rest of the input, in small pieces.
  read_end skip_rest();

  // Frees the buffer; the bytes of the last read are gone.
  void release();

  // The errno of the read that failed.
  int error() const { return error_; }

 private:
  read_end fill(std::size_t size);
  bool grow_to(std::size_t size);
  read_end read_into(std::uint8_t* data, std::size_t size, std::size_t& got);

  std::FILE* stream_ = nullptr;
  std::span<const std::uint8_t> memory_;  // the rest of an input in memory
  std::span<const std::uint8_t> view_;    // what the last read gave
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t filled_ = 0;
  int error_ = 0;
};
