// listing_text: the text of a listing in blocks, and padded numbers.
#include "commercial/core/lists/listing_text.h"

#include <algorithm>

namespace commercial {

int listing_text::flush() {
  // After a failed write nothing more is written: the listing is broken.
  if (error_ == 0 && !text_.empty()) error_ = sink_.write(text_);
  text_.clear();
  return error_;
}

void held_list_writer::add_break(listing_text&, std::int64_t first, std::int64_t last) {
  held_.push_back({first, last});
}

void held_list_writer::finish(listing_text& out, std::int64_t end) {
  // The runs come in the index's order, which is time order unless time
  // went back.
  const auto earlier = [](const time_span& a, const time_span& b) { return a.first < b.first; };
  if (!std::is_sorted(held_.begin(), held_.end(), earlier)) {
    std::sort(held_.begin(), held_.end(), earlier);
  }
  write(held_, out, end);
  held_ = {};
}

void append_padded(std::string& text, std::uint64_t value, std::size_t width, char fill) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) text.append(width - digits.size(), fill);
  text += digits;
}

}  // namespace commercial
