#pragma once
// A snapshot's input that the page's JavaScript reads piece by piece
// (Module.onRead), so that the file's bytes are only ever in the module's
// memory one piece at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "guidedump/core/piece_source.h"

namespace viewer {

class file_source final : public guidedump::piece_source {
 public:
  file_source() = default;
  file_source(const file_source&) = delete;
  file_source& operator=(const file_source&) = delete;

  guidedump::read_end read(std::size_t size) override;
  std::span<const std::uint8_t> bytes() const override { return view_; }
  void release() override;

 private:
  std::uint64_t offset_ = 0;  // where the next piece starts in the file
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_ = 0;
  std::span<const std::uint8_t> view_;  // what the last read gave
};

}  // namespace viewer
