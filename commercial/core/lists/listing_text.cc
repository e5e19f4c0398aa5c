// listing_text: the text of a listing in blocks, and padded numbers.
#include "commercial/core/lists/listing_text.h"

namespace commercial {

int listing_text::flush() {
  // After a failed write nothing more is written: the listing is broken.
  if (error_ == 0 && !text_.empty()) error_ = sink_.write(text_);
  text_.clear();
  return error_;
}

void append_padded(std::string& text, std::uint64_t value, std::size_t width, char fill) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) text.append(width - digits.size(), fill);
  text += digits;
}

}  // namespace commercial
