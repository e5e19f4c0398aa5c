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

// The bytes a reading passed over without keeping them: how many, and the
// first of them.
struct passed_bytes {
  static constexpr std::size_t k_kept = 16;
  std::uint64_t count = 0;
  std::uint8_t first[k_kept] = {};

  void add(std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size() && count + i < k_kept; ++i)
      first[count + i] = bytes[i];
    count += bytes.size();
  }
  std::span<const std::uint8_t> kept() const {
    return {first, count < k_kept ? static_cast<std::size_t>(count) : k_kept};
  }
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

  // For a form that shows every byte of its input: reads what the input
  // still holds to its end, a piece at a time, and adds it to passed. A
  // device that never ends is not read. By default through read().
  virtual read_end read_to_end(passed_bytes& passed) {
    for (;;) {
      const read_end end = read(k_rest_piece);
      passed.add(bytes());
      if (end == read_end::input_ended) return read_end::complete;
      if (end != read_end::complete) return end;
    }
  }

  // Frees what holds the pieces; the bytes of the last read are gone.
  virtual void release() {}

 protected:
  static constexpr std::size_t k_rest_piece = 64 * 1024;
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
