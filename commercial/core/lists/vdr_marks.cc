// vdr_marks: pairs of VDR marks as breaks, and breaks as pairs of marks.
#include "commercial/core/lists/vdr_marks.h"

#include <compare>
#include <utility>

#include "commercial/core/exact_time.h"
#include "commercial/core/lists/list_formats.h"
#include "commercial/core/lists/list_text.h"

namespace commercial {

namespace {

// A VDR mark: whole seconds and the frames past them, in time order.
struct vdr_mark {
  std::uint64_t seconds = 0;
  std::uint64_t frames = 0;
  friend auto operator<=>(const vdr_mark&, const vdr_mark&) = default;
};

// The mark of the time, at or after 0, in frames past the second at rate:
// the last such time at or before the time, or the first at or after it.
vdr_mark vdr_mark_at(std::int64_t nanoseconds, const frame_rate& rate, bool at_or_after) {
  vdr_mark mark{static_cast<std::uint64_t>(nanoseconds / k_listing_nanoseconds_per_second), 0};
  listing_i128 frames =
      frames_in(nanoseconds % k_listing_nanoseconds_per_second, rate, at_or_after);
  // A whole second of frames or more is the next second itself.
  if (frames * static_cast<listing_i128>(rate.denominator) >=
      static_cast<listing_i128>(rate.numerator)) {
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

constexpr std::int64_t k_nanoseconds_per_second = 1000000000;

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// H:MM:SS[.FF]: hours of any width, then two digits each.
bool split_mark(std::string_view word, std::string_view& whole, std::string_view& frame) {
  const std::size_t point = word.find('.');
  whole = word.substr(0, point);
  frame = point == std::string_view::npos ? std::string_view() : word.substr(point + 1);
  if (point != std::string_view::npos && !all_digits(frame)) return false;
  const std::size_t first = whole.find(':');
  const std::size_t second = first == std::string_view::npos ? first : whole.find(':', first + 1);
  if (second == std::string_view::npos || second != first + 3 || whole.size() != second + 3)
    return false;
  return all_digits(whole.substr(0, first)) && all_digits(whole.substr(first + 1, 2)) &&
         all_digits(whole.substr(second + 1));
}

}  // namespace

bool looks_like_vdr_mark(std::string_view line) {
  std::string_view words[1];
  std::string_view whole;
  std::string_view frame;
  return split_words(line, words, 1) != 0 && split_mark(words[0], whole, frame) &&
         !looks_like_edl_line(line);
}

std::string vdr_marks::take_line(std::string_view line, std::uint64_t& fault_line,
                                 std::vector<time_span>& breaks) {
  std::string_view words[1];
  split_words(line, words, 1);
  const std::string_view word = words[0];
  std::string_view whole;
  std::string_view frame_text;
  if (!split_mark(word, whole, frame_text))
    return "expected a mark H:MM:SS.FF, found " + shown(word);
  exact_time seconds;
  if (const char* fault = time_fault(parse_exact_time(whole, seconds)))
    return "mark " + shown(word) + fault;
  std::int64_t first = first_nanosecond_from(seconds);
  std::int64_t last = first;
  if (!frame_text.empty()) {
    if (!rate_) return "mark " + shown(word) + " counts frames and needs --fps";
    std::uint64_t frame = 0;
    std::int64_t frame_first = 0;
    std::int64_t frame_last = 0;
    // The frame lies within its second: frame / rate below 1.
    if (!parse_count(frame_text, frame) || !frame_first_nanosecond(frame, *rate_, frame_first) ||
        !frame_last_nanosecond(frame, *rate_, frame_last) ||
        frame_first >= k_nanoseconds_per_second) {
      return "mark " + shown(word) + " has a frame beyond its second at --fps";
    }
    if (first > INT64_MAX - frame_first) return "mark " + shown(word) + " is too large";
    last = first + frame_last;
    first += frame_first;
  }
  if (any_ && first < last_) return "mark " + shown(word) + " is before the mark before it";
  any_ = true;
  last_ = first;
  if (!open_) {
    open_ = true;
    start_ = first;
    start_line_ = fault_line;
    start_text_ = shown(word);
    return "";
  }
  open_ = false;
  if (start_ <= last) breaks.push_back({start_, last});
  return "";
}

std::string vdr_marks::finish(std::vector<time_span>&, std::uint64_t& fault_line) {
  if (!open_) return "";
  fault_line = start_line_;
  return "mark " + start_text_ + " starts a break that no mark ends";
}

void write_vdr_marks(const std::vector<time_span>& runs, const frame_rate& rate,
                     listing_text& out) {
  std::string& text = out.text();
  write_in_units(
      runs,
      [&](const time_span& run) {
        return std::pair{vdr_mark_at(run.first, rate, false), vdr_mark_at(run.last, rate, true)};
      },
      [&](const vdr_mark& start, const vdr_mark& end) {
        text += vdr_time(start);
        text += " start\n";
        text += vdr_time(end);
        text += " end\n";
        out.flush_if_full();
      });
}

namespace {

class vdr_writer final : public held_list_writer {
 public:
  explicit vdr_writer(const std::optional<frame_rate>& rate) : rate_(rate) {}
  void add_break(listing_text& out, std::int64_t first, std::int64_t last) override {
    if (rate_) held_list_writer::add_break(out, first, last);
  }

 private:
  void write(const std::vector<time_span>& breaks, listing_text& out, std::int64_t) override {
    if (rate_) write_vdr_marks(breaks, *rate_, out);
  }

  std::optional<frame_rate> rate_;
};

}  // namespace

std::unique_ptr<line_list_reader> make_vdr_reader(const std::optional<frame_rate>& rate) {
  return std::make_unique<vdr_marks>(rate);
}

std::unique_ptr<list_writer> make_vdr_writer(std::string&, const std::optional<frame_rate>& rate) {
  return std::make_unique<vdr_writer>(rate);
}

}  // namespace commercial
