// break_listing: EDL lines, FFmpeg metadata chapters, Comskip frame lists,
// VDR marks and simple chapters of the marked runs.
#include "commercial/core/lists/break_listing.h"

#include <algorithm>
#include <compare>
#include <utility>
#include <vector>

#include "commercial/core/exact_time.h"
#include "commercial/core/lists/break_list.h"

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

// A Comskip frame of the time, at or after 0, counted from 1 (frame 1 is
// at 0 s): the last frame at or before it (a run's first record), or the
// first at or after it.
std::uint64_t comskip_frame(std::int64_t nanoseconds, const frame_rate& rate, bool at_or_after) {
  return static_cast<std::uint64_t>(frames_in(nanoseconds, rate, at_or_after) + 1);
}

// A VDR mark: whole seconds and the frames past them, in time order.
struct vdr_mark {
  std::uint64_t seconds = 0;
  std::uint64_t frames = 0;
  friend auto operator<=>(const vdr_mark&, const vdr_mark&) = default;
};

// The mark of the time, at or after 0, in frames past the second at rate:
// the last such time at or before the time, or the first at or after it.
vdr_mark vdr_mark_at(std::int64_t nanoseconds, const frame_rate& rate, bool at_or_after) {
  vdr_mark mark{static_cast<std::uint64_t>(nanoseconds / k_nanoseconds_per_second), 0};
  i128 frames = frames_in(nanoseconds % k_nanoseconds_per_second, rate, at_or_after);
  // A whole second of frames or more is the next second itself.
  if (frames * static_cast<i128>(rate.denominator) >= static_cast<i128>(rate.numerator)) {
    ++mark.seconds;
    frames = 0;
  }
  mark.frames = static_cast<std::uint64_t>(frames);
  return mark;
}

// H:MM:SS.FF.
std::string vdr_time(const vdr_mark& mark) {
  std::string text = std::to_string(mark.seconds / 3600) + ":";
  append_padded(text, mark.seconds / 60 % 60, 2);
  text += ':';
  append_padded(text, mark.seconds % 60, 2);
  text += '.';
  append_padded(text, mark.frames, 2);
  return text;
}

// The last millisecond at or before the time (at or after 0), or the
// first at or after it.
std::uint64_t chapter_milliseconds(std::int64_t nanoseconds, bool at_or_after) {
  return static_cast<std::uint64_t>(divided(nanoseconds, 1000000, at_or_after));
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

// The breaks of runs sorted by their first record, in a list's unit:
// unit(run) gives the run's start and end there. A run that starts before
// the break before it ends joins that break: the unit cannot tell them
// apart, and the readers of VDR marks and of chapters refuse a mark that
// lies before the one before it. Calls write(start, end) for each break.
template <typename Unit, typename Write>
void write_in_units(const std::vector<time_span>& runs, Unit unit, Write write) {
  if (runs.empty()) return;
  auto current = unit(runs.front());
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const auto next = unit(runs[i]);
    if (next.first < current.second) {
      current.second = std::max(current.second, next.second);
      continue;
    }
    write(current.first, current.second);
    current = next;
  }
  write(current.first, current.second);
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
  // A negative START is refused by the readers of FFmpeg metadata, and the
  // other forms have no time before 0 (Comskip's frame 0 lies a frame
  // before it): a break there would not read back as it was meant.
  if (format_ != listing_format::edl) {
    if (last < 0) {
      ++left_out_;
      return;
    }
    if (first < 0) first = 0;
  }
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
    case listing_format::vdr:
      if (!rate_) return;
      held_.push_back({first, last});
      return;
    case listing_format::chapters:
      held_.push_back({first, last});
      return;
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
  if (format_ != listing_format::edl && format_ != listing_format::ffmetadata) {
    // Lines of their own follow the breaks.
    std::string lines;
    lines.swap(buffer_);
    const bool frame_list = format_ == listing_format::comskip && rate_;
    std::uint64_t frames = 0;
    if (frame_list) {
      // Frames 1 to the last record's frame, nearest its time; the list
      // ends with the entry of its last two frames that Comskip always
      // writes, which readers skip, so that no break is taken for it.
      const i128 scale = static_cast<i128>(rate_->denominator) * k_nanoseconds_per_second;
      const i128 last_frame = divided(
          static_cast<i128>(end < 0 ? 0 : end) * 2 * rate_->numerator + scale, 2 * scale, false);
      frames = static_cast<std::uint64_t>(last_frame) + 1;
      buffer_ += "FILE PROCESSING COMPLETE ";
      append_padded(buffer_, frames, 6, ' ');
      buffer_ += " FRAMES AT ";
      append_padded(buffer_, comskip_hundredths(*rate_), 5, ' ');
      buffer_ += "\n-------------------\n";
    }
    write_held();
    if (frame_list) buffer_ += std::to_string(frames - 1) + "\t" + std::to_string(frames) + "\n";
    buffer_ += lines;
  }
  return flush();
}

void break_listing::write_held() {
  // The runs come in the index's order, which is time order unless time
  // went back.
  const auto earlier = [](const time_span& a, const time_span& b) { return a.first < b.first; };
  if (!std::is_sorted(held_.begin(), held_.end(), earlier)) {
    std::sort(held_.begin(), held_.end(), earlier);
  }
  switch (format_) {
    case listing_format::comskip:
      write_in_units(
          held_,
          [&](const time_span& run) {
            return std::pair{comskip_frame(run.first, *rate_, false),
                             comskip_frame(run.last, *rate_, true)};
          },
          [&](std::uint64_t start, std::uint64_t end) {
            buffer_ += std::to_string(start);
            buffer_ += '\t';
            buffer_ += std::to_string(end);
            buffer_ += '\n';
            flush_if_full();
          });
      break;
    case listing_format::vdr:
      write_in_units(
          held_,
          [&](const time_span& run) {
            return std::pair{vdr_mark_at(run.first, *rate_, false),
                             vdr_mark_at(run.last, *rate_, true)};
          },
          [&](const vdr_mark& start, const vdr_mark& end) {
            buffer_ += vdr_time(start);
            buffer_ += " start\n";
            buffer_ += vdr_time(end);
            buffer_ += " end\n";
            flush_if_full();
          });
      break;
    case listing_format::chapters:
      write_in_units(
          held_,
          [](const time_span& run) {
            const std::uint64_t starts = chapter_milliseconds(run.first, false);
            // A break within one millisecond ends a millisecond after it
            // starts, so that programs that sort chapters by time keep the
            // pair in order.
            return std::pair{starts, std::max(chapter_milliseconds(run.last, true), starts + 1)};
          },
          [&](std::uint64_t starts, std::uint64_t ends) {
            for (const bool start : {true, false}) {
              std::string number;
              append_padded(number, ++chapter_number_, 2);
              buffer_ += "CHAPTER" + number + "=" + chapter_time(start ? starts : ends) + "\n";
              buffer_ += "CHAPTER" + number +
                         (start ? "NAME=Commercial starts\n" : "NAME=Commercial ends\n");
            }
            flush_if_full();
          });
      break;
    case listing_format::edl:
    case listing_format::ffmetadata:
      break;
  }
  held_ = {};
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
