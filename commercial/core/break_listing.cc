// break_listing: EDL lines, FFmpeg metadata chapters, Comskip frame lists,
// VDR marks and simple chapters of the marked runs.
#include "commercial/core/break_listing.h"

#include <algorithm>

#include "commercial/core/break_list.h"
#include "commercial/core/exact_time.h"

namespace commercial {

namespace {

__extension__ typedef __int128 i128;

constexpr std::size_t k_listing_block = std::size_t{1} << 16;
constexpr std::int64_t k_nanoseconds_per_second = 1000000000;

// value / divisor, rounded down or up; divisor above 0.
i128 divided(i128 value, i128 divisor, bool round_up) {
  i128 quotient = value / divisor;
  const i128 remainder = value % divisor;
  if (remainder != 0 && (remainder > 0) == round_up) quotient += round_up ? 1 : -1;
  return quotient;
}

// The whole frames at rate in nanoseconds, rounded down or up.
i128 frames_in(std::int64_t nanoseconds, const frame_rate& rate, bool round_up) {
  return divided(static_cast<i128>(nanoseconds) * static_cast<i128>(rate.numerator),
                 static_cast<i128>(rate.denominator) * k_nanoseconds_per_second, round_up);
}

// Digits of value, at least width of them, zeros in front.
void append_padded(std::string& text, std::uint64_t value, std::size_t width, char fill = '0') {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) text.append(width - digits.size(), fill);
  text += digits;
}

// A Comskip frame of the time, counted from 1 (frame 1 is at 0 s): the
// last frame at or before it (a run's first record), or the first at or
// after it; frame 0, a frame before frame 1, is the earliest there is.
std::uint64_t comskip_frame(std::int64_t nanoseconds, const frame_rate& rate, bool at_or_after) {
  const i128 frame = frames_in(nanoseconds, rate, at_or_after) + 1;
  return frame < 0 ? 0 : static_cast<std::uint64_t>(frame);
}

// H:MM:SS.FF, FF the frames past the second at rate: the last such time at
// or before the time, or the first at or after it. Times before 0 are 0.
std::string vdr_time(std::int64_t nanoseconds, const frame_rate& rate, bool at_or_after) {
  const std::int64_t time = nanoseconds < 0 ? 0 : nanoseconds;
  std::uint64_t seconds = static_cast<std::uint64_t>(time / k_nanoseconds_per_second);
  i128 frames = frames_in(time % k_nanoseconds_per_second, rate, at_or_after);
  // A whole second of frames or more is the next second itself.
  if (frames * static_cast<i128>(rate.denominator) >= static_cast<i128>(rate.numerator)) {
    ++seconds;
    frames = 0;
  }
  std::string text = std::to_string(seconds / 3600) + ":";
  append_padded(text, seconds / 60 % 60, 2);
  text += ':';
  append_padded(text, seconds % 60, 2);
  text += '.';
  append_padded(text, static_cast<std::uint64_t>(frames), 2);
  return text;
}

// The last millisecond at or before the time, or the first at or after it.
// Times before 0 are 0.
std::uint64_t chapter_milliseconds(std::int64_t nanoseconds, bool at_or_after) {
  return static_cast<std::uint64_t>(
      divided(nanoseconds < 0 ? 0 : nanoseconds, 1000000, at_or_after));
}

// Milliseconds as HH:MM:SS.mmm.
std::string chapter_time(std::uint64_t milliseconds) {
  const std::uint64_t seconds = milliseconds / 1000;
  std::string text;
  append_padded(text, seconds / 3600, 2);
  text += ':';
  append_padded(text, seconds / 60 % 60, 2);
  text += ':';
  append_padded(text, seconds % 60, 2);
  text += '.';
  append_padded(text, milliseconds % 1000, 3);
  return text;
}

}  // namespace

std::uint64_t comskip_hundredths(const frame_rate& rate) {
  const i128 hundredths = static_cast<i128>(rate.numerator) * 100 / rate.denominator;
  return hundredths < 1 ? 1 : static_cast<std::uint64_t>(hundredths);
}

break_listing::break_listing(listing_format format, orvane::byte_sink& sink,
                             std::optional<frame_rate> rate)
    : format_(format), sink_(sink), rate_(rate) {
  buffer_.reserve(k_listing_block + 256);
  if (format_ == listing_format::ffmetadata) buffer_ += ";FFMETADATA1\n";
  // The frames are counted at the rate that the header, which keeps only
  // hundredths, is read back as.
  if (format_ == listing_format::comskip && rate_) {
    rate_ = comskip_header_rate(comskip_hundredths(*rate_));
  }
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
  switch (format_) {
    case listing_format::edl:
      buffer_ += format_exact_seconds(first);
      buffer_ += '\t';
      buffer_ += format_exact_seconds(last);
      buffer_ += "\t3\n";
      break;
    case listing_format::ffmetadata:
      // The show fills the stretch since the last break.
      if (first > covered_) chapter(covered_, first, "Show");
      chapter(first, last, "Commercial");
      if (last > covered_) covered_ = last;
      break;
    case listing_format::comskip:
      if (!rate_) return;
      entries_ += std::to_string(comskip_frame(first, *rate_, false));
      entries_ += '\t';
      entries_ += std::to_string(comskip_frame(last, *rate_, true));
      entries_ += '\n';
      return;
    case listing_format::vdr:
      if (!rate_) return;
      buffer_ += vdr_time(first, *rate_, false);
      buffer_ += " start\n";
      buffer_ += vdr_time(last, *rate_, true);
      buffer_ += " end\n";
      break;
    case listing_format::chapters: {
      const std::uint64_t starts = chapter_milliseconds(first, false);
      // A break within one millisecond ends a millisecond after it starts,
      // so that programs that sort chapters by time keep the pair in order.
      const std::uint64_t ends = std::max(chapter_milliseconds(last, true), starts + 1);
      for (const bool start : {true, false}) {
        std::string number;
        append_padded(number, ++chapter_number_, 2);
        buffer_ += "CHAPTER" + number + "=" + chapter_time(start ? starts : ends) + "\n";
        buffer_ +=
            "CHAPTER" + number + (start ? "NAME=Commercial starts\n" : "NAME=Commercial ends\n");
      }
      break;
    }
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
  if (format_ == listing_format::comskip && rate_) {
    // Frames 1 to the last record's frame, nearest its time; the list ends
    // with the entry of its last two frames that Comskip always writes,
    // which readers skip, so that no break is taken for it.
    const i128 scale = static_cast<i128>(rate_->denominator) * k_nanoseconds_per_second;
    const i128 last_frame = divided(
        static_cast<i128>(end < 0 ? 0 : end) * 2 * rate_->numerator + scale, 2 * scale, false);
    const auto frames = static_cast<std::uint64_t>(last_frame) + 1;
    std::string header = "FILE PROCESSING COMPLETE ";
    append_padded(header, frames, 6, ' ');
    header += " FRAMES AT ";
    append_padded(header, comskip_hundredths(*rate_), 5, ' ');
    header += "\n-------------------\n";
    entries_.insert(0, header);
    entries_ += std::to_string(frames - 1) + "\t" + std::to_string(frames) + "\n";
    entries_ += buffer_;
    buffer_.swap(entries_);
    entries_.clear();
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
