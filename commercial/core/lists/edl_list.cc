// edl_list: EDL lines as breaks, and breaks as EDL lines.
#include "commercial/core/lists/edl_list.h"

#include "commercial/core/exact_time.h"
#include "commercial/core/lists/break_list.h"
#include "commercial/core/lists/list_text.h"

namespace commercial {

bool break_list_reader::take_edl_line(std::string_view line) {
  std::string_view words[3];
  const std::size_t count = split_words(line, words, 3);
  if (count < 2 || count > 3) {
    return fail("expected START END [ACTION], found " + std::to_string(count) +
                (count == 1 ? " field" : " fields"));
  }
  exact_time times[2];
  // #FRAME: a frame number at --fps, its bounds in nanoseconds.
  bool is_frame[2] = {false, false};
  std::uint64_t frames[2] = {0, 0};
  std::int64_t bounds[2] = {0, 0};
  const char* const names[2] = {"start ", "end "};
  for (int i = 0; i < 2; ++i) {
    if (words[i].front() == '#') {
      is_frame[i] = true;
      if (!parse_count(words[i].substr(1), frames[i]))
        return fail(names[i] + shown(words[i]) + " is not a frame number");
      if (!options_.rate)
        return fail(names[i] + shown(words[i]) + " counts frames and needs --fps");
      const bool fits = i == 0 ? frame_first_nanosecond(frames[0], *options_.rate, bounds[0])
                               : frame_last_nanosecond(frames[1], *options_.rate, bounds[1]);
      if (!fits) return fail(names[i] + shown(words[i]) + " is too large");
      continue;
    }
    if (const char* fault = time_fault(parse_exact_time(words[i], times[i])))
      return fail(names[i] + shown(words[i]) + fault);
    bounds[i] = i == 0 ? first_nanosecond_from(times[0]) : last_nanosecond_to(times[1]);
  }
  if (count == 3) {
    const std::string_view action = words[2];
    if (action != "0" && action != "1" && action != "2" && action != "3") {
      return fail("action " + shown(action) + " is not 0, 1, 2 or 3");
    }
  }
  // Two times or two frames compare exactly; a time and a frame by the
  // whole nanoseconds they hold.
  bool backwards =
      bounds[1] < bounds[0] &&
      static_cast<std::uint64_t>(bounds[0]) - static_cast<std::uint64_t>(bounds[1]) > 1;
  if (is_frame[0] && is_frame[1]) backwards = frames[1] < frames[0];
  if (!is_frame[0] && !is_frame[1]) backwards = compare_times(times[1], times[0]) < 0;
  if (backwards) return fail("end " + shown(words[1]) + " is before start " + shown(words[0]));
  // Cuts and commercial breaks are breaks; mutes, scene markers and
  // two-field lines (scene markers to Kodi) are not.
  if (count == 2) {
    if (first_two_field_line_ == 0) first_two_field_line_ = line_number_;
    ++list_.skipped;
    return true;
  }
  any_edit_ = true;
  if (words[2] == "1" || words[2] == "2") {
    ++list_.skipped;
    return true;
  }
  const time_span span{bounds[0], bounds[1]};
  // A break shorter than a nanosecond between two whole ones holds no record.
  if (span.first <= span.last) list_.breaks.push_back(span);
  return true;
}

namespace {

class edl_writer final : public list_writer {
 public:
  void add_break(listing_text& out, std::int64_t first, std::int64_t last) override {
    append_edl_break(out.text(), first, last);
  }
  void finish(listing_text&, std::int64_t) override {}
};

}  // namespace

std::unique_ptr<list_writer> make_edl_writer(std::string&, const std::optional<frame_rate>&) {
  return std::make_unique<edl_writer>();
}

void append_edl_break(std::string& text, std::int64_t first, std::int64_t last) {
  text += format_exact_seconds(first);
  text += '\t';
  text += format_exact_seconds(last);
  text += '\t';
  text += static_cast<char>('0' + k_edl_break_action);
  text += '\n';
}

}  // namespace commercial
