#include "guidedump/core/output_buffer.h"

namespace guidedump {

void output_buffer::write_out(const char* data, std::size_t size) {
  if (error_ != 0) return;  // the output is already incomplete
  error_ = out_.write(std::string_view(data, size));
}

}  // namespace guidedump
