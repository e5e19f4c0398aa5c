#pragma once
// byte_sink: where a program's core hands the bytes it writes. The shell's
// sink writes to a descriptor; tests and the browser page collect the bytes
// in memory or pass them on as they come. A failed write is a result the
// writer returns, never a silent loss.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

class byte_sink {
 public:
  virtual ~byte_sink() = default;
  // Takes every byte of bytes, or fails. Returns 0, or the error number
  // (an errno value) of the failed write.
  virtual int write(std::string_view bytes) = 0;
  int write(std::span<const std::uint8_t> bytes) {
    return write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
};

// Keeps every byte written, in order.
class memory_sink final : public byte_sink {
 public:
  using byte_sink::write;
  int write(std::string_view bytes) override {
    bytes_.append(bytes);
    return 0;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace orvane
