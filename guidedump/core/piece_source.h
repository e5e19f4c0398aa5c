#pragma once
// Where the whole-snapshot parse takes its input from: pieces of exactly
// the size it asks for, in order, forward only. The program's source reads
// a descriptor; an input already in memory hands out its bytes in place.

#include <cstddef>
#include <cstdint>
#include <span>

namespace guidedump {

enum class read_end {
  complete,       // every byte asked for is there
  input_ended,    // the input ended first
  read_error,     // a read failed; the source knows why
  out_of_memory,  // the piece could not be held in memory
};

class piece_source {
 public:
  virtual ~piece_source() = default;
  // Reads the next size bytes. bytes() then holds them, or those that came
  // before the input ended or the read failed, until the next read.
  virtual read_end read(std::size_t size) = 0;
  virtual std::span<const std::uint8_t> bytes() const = 0;

  // Once the parse asks for no more: reads what the input still holds when
  // it must be read to its end (a pipe, whose writer must never find it
  // closed early), its bytes never held. By default there is nothing to read.
  virtual read_end read_rest() { return read_end::complete; }

  // Frees what holds the pieces; the bytes of the last read are gone.
  virtual void release() {}
};

// An input that lies in memory already: reads hand out its bytes in place,
// without copying.
class memory_source final : public piece_source {
 public:
  explicit memory_source(std::span<const std::uint8_t> bytes) : rest_(bytes) {}
  read_end read(std::size_t size) override {
    const std::size_t got = size < rest_.size() ? size : rest_.size();
    view_ = rest_.first(got);
    rest_ = rest_.subspan(got);
    return got == size ? read_end::complete : read_end::input_ended;
  }
  std::span<const std::uint8_t> bytes() const override { return view_; }

 private:
  std::span<const std::uint8_t> rest_;  // what no read has handed out yet
  std::span<const std::uint8_t> view_;  // what the last read gave
};

}  // namespace guidedump
