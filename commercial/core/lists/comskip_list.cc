// comskip_list: frame lines as breaks, and breaks as a frame list.
#include "commercial/core/lists/comskip_list.h"

#include <numeric>
#include <string>
#include <utility>

#include "commercial/core/lists/break_list.h"
#include "commercial/core/lists/list_text.h"

namespace commercial {

namespace {

// Hundredths as a decimal: 2997 is 29.97, 2500 is 25, 2990 is 29.9.
std::string hundredths_text(std::uint64_t hundredths) {
  std::string text = std::to_string(hundredths / 100);
  const std::uint64_t fraction = hundredths % 100;
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

// True when a header of hundredths is what --list=comskip writes for rate
// (cut to a whole number) or what rate rounds to: one written by hand may
// well round.
bool header_agrees(const frame_rate& rate, std::uint64_t hundredths) {
  return comskip_hundredths(rate) == hundredths || rounds_to_hundredths(rate, hundredths);
}

// A Comskip frame of the time, at or after 0, counted from 1 (frame 1 is
// at 0 s): the last frame at or before it (a run's first record), or the
// first at or after it.
std::uint64_t comskip_frame(std::int64_t nanoseconds, const frame_rate& rate, bool at_or_after) {
  return static_cast<std::uint64_t>(frames_in(nanoseconds, rate, at_or_after) + 1);
}

}  // namespace

std::optional<frame_rate> comskip_header_rate(std::uint64_t hundredths) {
  constexpr std::uint64_t k_largest_ntsc_hundredths = 400000000;
  if (hundredths != 0 && hundredths <= k_largest_ntsc_hundredths) {
    const std::uint64_t n = (hundredths * 1001 + 50000) / 100000;
    if (n != 0 && n * 100000 / 1001 == hundredths) {
      const std::uint64_t common = std::gcd(n * 1000, std::uint64_t{1001});
      return frame_rate{n * 1000 / common, 1001 / common};
    }
  }
  return frame_rate_from_hundredths(hundredths);
}

bool comskip_frame_time(std::uint64_t frame, const frame_rate& rate, bool first,
                        std::int64_t& nanoseconds) {
  // Frame 1 lies at 0 s; frame 0 one frame before it, where the bounds of
  // -1 / rate are those of 1 / rate turned round.
  if (frame != 0) {
    return first ? frame_first_nanosecond(frame - 1, rate, nanoseconds)
                 : frame_last_nanosecond(frame - 1, rate, nanoseconds);
  }
  std::int64_t mirrored = 0;
  if (!(first ? frame_last_nanosecond(1, rate, mirrored)
              : frame_first_nanosecond(1, rate, mirrored)))
    return false;
  nanoseconds = -mirrored;
  return true;
}

bool break_list_reader::take_frame_header(std::string_view line) {
  // FILE PROCESSING COMPLETE <frames> FRAMES AT <rate x 100>
  std::string_view words[8];
  const std::size_t count = split_words(line.substr(k_frame_header.size()), words, 8);
  std::uint64_t frames = 0;
  std::uint64_t rate = 0;
  if (count != 4 || !parse_count(words[0], frames) || words[1] != "FRAMES" || words[2] != "AT" ||
      !parse_count(words[3], rate)) {
    return fail("expected FILE PROCESSING COMPLETE <frames> FRAMES AT <frames per second x 100>");
  }
  const std::optional<frame_rate> header_rate = comskip_header_rate(rate);
  if (!header_rate) return fail("the frame rate is 0");
  if (options_.rate && !header_agrees(*options_.rate, rate)) {
    return fail("the list's frame rate of " + hundredths_text(rate) +
                " frames per second disagrees with --fps " + shown(options_.rate_text));
  }
  rate_ = *header_rate;
  frame_count_ = frames;
  format_ = format::frames_header;
  return true;
}

bool break_list_reader::start_frames_without_header() {
  if (!options_.rate)
    return fail("a frame list without its FILE PROCESSING COMPLETE line needs --fps");
  rate_ = *options_.rate;
  format_ = format::frames;
  return true;
}

bool break_list_reader::take_frame_line(std::string_view line) {
  std::string_view words[2];
  const std::size_t count = split_words(line, words, 2);
  if (count != 2) {
    return fail("expected START<TAB>END frame numbers, found " + std::to_string(count) +
                (count == 1 ? " field" : " fields"));
  }
  std::uint64_t frames[2];
  const char* const names[2] = {"start frame ", "end frame "};
  for (int i = 0; i < 2; ++i) {
    if (!parse_count(words[i], frames[i]))
      return fail(names[i] + shown(words[i]) + " is not a frame number");
  }
  if (frames[1] < frames[0]) {
    return fail("end frame " + shown(words[1]) + " is before start frame " + shown(words[0]));
  }
  time_span span;
  for (int i = 0; i < 2; ++i) {
    if (!comskip_frame_time(frames[i], rate_, i == 0, i == 0 ? span.first : span.last))
      return fail(names[i] + shown(words[i]) + " is too large");
  }
  if (held_entry_) {
    if (held_entry_->first <= held_entry_->last) list_.breaks.push_back(*held_entry_);
    held_entry_.reset();
  }
  // Only a header gives the count: a list without one has no closing entry.
  if (frame_count_ != 0 && frames[1] == frame_count_ && frames[1] - frames[0] <= 1) {
    held_entry_ = span;
    held_entry_line_ = line_number_;
    return true;
  }
  if (span.first <= span.last) list_.breaks.push_back(span);
  return true;
}

std::uint64_t comskip_hundredths(const frame_rate& rate) {
  const listing_i128 hundredths =
      static_cast<listing_i128>(rate.numerator) * 100 / rate.denominator;
  return hundredths < 1 ? 1 : static_cast<std::uint64_t>(hundredths);
}

frame_rate comskip_listing_rate(const frame_rate& rate) {
  // A header's hundredths are at least 1, which always read as a rate.
  return *comskip_header_rate(comskip_hundredths(rate));
}

void write_comskip_list(const std::vector<time_span>& runs, const frame_rate& rate,
                        std::int64_t end, listing_text& out) {
  // Frames 1 to the last record's frame, nearest its time; the list ends
  // with the entry of its last two frames that Comskip always writes,
  // which readers skip, so that no break is taken for it.
  std::string& text = out.text();
  const listing_i128 scale =
      static_cast<listing_i128>(rate.denominator) * k_listing_nanoseconds_per_second;
  const listing_i128 last_frame = divided(
      static_cast<listing_i128>(end < 0 ? 0 : end) * 2 * rate.numerator + scale, 2 * scale, false);
  const std::uint64_t frames = static_cast<std::uint64_t>(last_frame) + 1;
  text += "FILE PROCESSING COMPLETE ";
  append_padded(text, frames, 6, ' ');
  text += " FRAMES AT ";
  append_padded(text, comskip_hundredths(rate), 5, ' ');
  text += "\n-------------------\n";
  write_in_units(
      runs,
      [&](const time_span& run) {
        return std::pair{comskip_frame(run.first, rate, false),
                         comskip_frame(run.last, rate, true)};
      },
      [&](std::uint64_t start, std::uint64_t stop) {
        text += std::to_string(start);
        text += '\t';
        text += std::to_string(stop);
        text += '\n';
        out.flush_if_full();
      });
  text += std::to_string(frames - 1) + "\t" + std::to_string(frames) + "\n";
}

namespace {

class comskip_writer final : public held_list_writer {
 public:
  explicit comskip_writer(const std::optional<frame_rate>& rate)
      : rate_(rate ? std::optional(comskip_listing_rate(*rate)) : std::nullopt) {}
  void add_break(listing_text& out, std::int64_t first, std::int64_t last) override {
    if (rate_) held_list_writer::add_break(out, first, last);
  }

 private:
  void write(const std::vector<time_span>& breaks, listing_text& out, std::int64_t end) override {
    if (rate_) write_comskip_list(breaks, *rate_, end, out);
  }

  std::optional<frame_rate> rate_;  // the rate its header is read as
};

}  // namespace

std::unique_ptr<list_writer> make_comskip_writer(std::string&,
                                                 const std::optional<frame_rate>& rate) {
  return std::make_unique<comskip_writer>(rate);
}

}  // namespace commercial
