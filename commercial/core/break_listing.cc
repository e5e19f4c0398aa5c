// break_listing: EDL lines and FFmpeg metadata chapters of the marked runs.
#include "commercial/core/break_listing.h"

#include "commercial/core/exact_time.h"

namespace commercial {

namespace {

constexpr std::size_t k_listing_block = std::size_t{1} << 16;

}  // namespace

break_listing::break_listing(listing_format format, orvane::byte_sink& sink)
    : format_(format), sink_(sink) {
  buffer_.reserve(k_listing_block + 256);
  if (format_ == listing_format::ffmetadata) buffer_ += ";FFMETADATA1\n";
}

void break_listing::chapter(std::int64_t start, std::int64_t end, const char* title) {
  buffer_ += "[CHAPTER]\nTIMEBASE=1/1000000000\nSTART=";
  buffer_ += std::to_string(start);
  buffer_ += "\nEND=";
  buffer_ += std::to_string(end);
  buffer_ += "\ntitle=";
  buffer_ += title;
  buffer_ += '\n';
  any_chapter_ = true;
}

void break_listing::add_run(std::int64_t first, std::int64_t last) {
  if (format_ == listing_format::edl) {
    buffer_ += format_exact_seconds(first);
    buffer_ += '\t';
    buffer_ += format_exact_seconds(last);
    buffer_ += "\t3\n";
  } else {
    // The show fills the stretch since the last break.
    if (first > covered_) chapter(covered_, first, "Show");
    chapter(first, last, "Commercial");
    if (last > covered_) covered_ = last;
  }
  flush_if_full();
}

void break_listing::add_line(const std::string& line) {
  buffer_ += line;
  buffer_ += '\n';
  flush_if_full();
}

int break_listing::finish(std::int64_t end) {
  if (format_ == listing_format::ffmetadata && (end > covered_ || !any_chapter_)) {
    chapter(covered_, end > covered_ ? end : covered_, "Show");
  }
  return flush();
}

void break_listing::flush_if_full() {
  if (buffer_.size() >= k_listing_block) flush();
}

int break_listing::flush() {
  // After a failed write nothing more is written: the listing is broken.
  if (error_ == 0 && !buffer_.empty()) error_ = sink_.write(buffer_);
  buffer_.clear();
  return error_;
}

}  // namespace commercial
