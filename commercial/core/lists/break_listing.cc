// break_listing: the marked runs in the form --list names, each form
// written by the writer its row makes.
#include "commercial/core/lists/break_listing.h"

namespace commercial {

break_listing::break_listing(list_format format, orvane::byte_sink& sink,
                             std::optional<frame_rate> rate)
    : out_(sink), row_(find_list_writer(format)) {
  if (row_ != nullptr) writer_ = row_->make(out_.text(), rate);
}

void break_listing::add_run(std::int64_t first, std::int64_t last) {
  if (writer_ == nullptr) return;
  // A negative START is refused by the readers of FFmpeg metadata, and the
  // other forms have no time before 0 (Comskip's frame 0 lies a frame
  // before it): a break there would not read back as it was meant.
  if (!row_->times_before_zero) {
    if (last < 0) {
      ++left_out_;
      return;
    }
    if (first < 0) first = 0;
  }
  writer_->add_break(out_, first, last);
  out_.flush_if_full();
}

void break_listing::add_line(const std::string& line) {
  out_.text() += line;
  out_.text() += '\n';
  out_.flush_if_full();
}

int break_listing::finish(std::int64_t end) {
  if (writer_ != nullptr && !row_->holds_breaks) {
    writer_->finish(out_, end);
  } else {
    // Lines of their own follow the breaks.
    std::string lines;
    lines.swap(out_.text());
    if (writer_ != nullptr) writer_->finish(out_, end);
    out_.text() += lines;
  }
  return out_.flush();
}

}  // namespace commercial
