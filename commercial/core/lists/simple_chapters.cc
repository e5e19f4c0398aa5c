// simple_chapters: pairs of "starts" and "ends" chapters as breaks, and
// breaks as such pairs.
#include "commercial/core/lists/simple_chapters.h"

#include <algorithm>
#include <utility>

#include "commercial/core/exact_time.h"
#include "commercial/core/lists/list_text.h"

namespace commercial {

namespace {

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

constexpr std::string_view k_chapter = "CHAPTER";
constexpr std::string_view k_name = "NAME";

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// CHAPTERnn then what follows the digits: "=" for the time, "NAME=" for the
// name. False when the line has no number.
bool split_chapter(std::string_view line, std::uint64_t& number, std::string_view& rest) {
  if (line.substr(0, k_chapter.size()) != k_chapter) return false;
  std::size_t at = k_chapter.size();
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
  if (at == k_chapter.size() ||
      !parse_count(line.substr(k_chapter.size(), at - k_chapter.size()), number))
    return false;
  rest = line.substr(at);
  return true;
}

}  // namespace

bool looks_like_simple_chapter(std::string_view line) {
  std::uint64_t number = 0;
  std::string_view rest;
  return split_chapter(line, number, rest) && !rest.empty() && rest.front() == '=';
}

std::string simple_chapters::take_line(std::string_view line, std::uint64_t& fault_line,
                                       std::vector<time_span>& breaks) {
  std::uint64_t number = 0;
  std::string_view rest;
  if (!split_chapter(line, number, rest))
    return "expected CHAPTERnn=TIME or CHAPTERnnNAME=NAME, found " + shown(line);
  if (rest.substr(0, k_name.size() + 1) == "NAME=") {
    if (number != number_ || named_) {
      return "CHAPTER" + std::to_string(number) + "NAME without its CHAPTER" +
             std::to_string(number) + " time before it";
    }
    return take_name(rest.substr(k_name.size() + 1), fault_line, breaks);
  }
  if (rest.empty() || rest.front() != '=')
    return "expected CHAPTERnn=TIME or CHAPTERnnNAME=NAME, found " + shown(line);
  if (!named_) {
    fault_line = time_line_;
    return "chapter " + time_text_ + " has no NAME line";
  }
  if (number != number_ + 1) {
    return "chapter number " + std::to_string(number) + " after " + std::to_string(number_);
  }
  const std::string_view time_text = trimmed(rest.substr(1));
  exact_time time;
  if (!time_text.empty() && time_text.front() == '-')
    return "chapter time " + shown(time_text) + " is negative";
  if (const char* fault = time_fault(parse_exact_time(time_text, time)))
    return "chapter time " + shown(time_text) + fault;
  const std::int64_t first = first_nanosecond_from(time);
  if (any_ && first < first_)
    return "chapter time " + shown(time_text) + " is before the chapter before it";
  number_ = number;
  named_ = false;
  time_line_ = fault_line;
  time_text_ = shown(time_text);
  first_ = first;
  last_ = last_nanosecond_to(time);
  any_ = true;
  return "";
}

std::string simple_chapters::take_name(std::string_view name, std::uint64_t& fault_line,
                                       std::vector<time_span>& breaks) {
  named_ = true;
  name = trimmed(name);
  if (ends_with(name, "starts")) {
    if (open_) {
      fault_line = start_line_;
      return "the break starting here has no \"ends\" chapter before the next \"starts\"";
    }
    open_ = true;
    start_ = first_;
    start_line_ = time_line_;
    return "";
  }
  if (ends_with(name, "ends")) {
    if (!open_) return "an \"ends\" chapter without a \"starts\" chapter before it";
    open_ = false;
    if (start_ <= last_) breaks.push_back({start_, last_});
    return "";
  }
  if (open_) {
    fault_line = start_line_;
    return "the break starting here has no \"ends\" chapter after it";
  }
  return "";
}

std::string simple_chapters::finish(std::vector<time_span>&, std::uint64_t& fault_line) {
  if (!named_) {
    fault_line = time_line_;
    return "chapter " + time_text_ + " has no NAME line";
  }
  if (open_) {
    fault_line = start_line_;
    return "the break starting here has no \"ends\" chapter after it";
  }
  return "";
}

void write_simple_chapters(const std::vector<time_span>& runs, listing_text& out) {
  std::string& text = out.text();
  std::uint64_t chapter_number = 0;  // the last one written
  write_in_units(
      runs,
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
          append_padded(number, ++chapter_number, 2);
          text += "CHAPTER" + number + "=" + chapter_time(start ? starts : ends) + "\n";
          text +=
              "CHAPTER" + number + (start ? "NAME=Commercial starts\n" : "NAME=Commercial ends\n");
        }
        out.flush_if_full();
      });
}

namespace {

class simple_chapters_writer final : public held_list_writer {
 private:
  void write(const std::vector<time_span>& breaks, listing_text& out, std::int64_t) override {
    write_simple_chapters(breaks, out);
  }
};

}  // namespace

std::unique_ptr<line_list_reader> make_simple_chapters_reader(const std::optional<frame_rate>&) {
  return std::make_unique<simple_chapters>();
}

std::unique_ptr<list_writer> make_simple_chapters_writer(std::string&,
                                                         const std::optional<frame_rate>&) {
  return std::make_unique<simple_chapters_writer>();
}

}  // namespace commercial
