// ffmetadata_list: chapters of FFmpeg metadata as breaks, and breaks as
// chapters.
#include "commercial/core/lists/ffmetadata_list.h"

#include <limits>

#include "commercial/core/frame_rate.h"
#include "commercial/core/lists/list_text.h"

namespace commercial {

namespace {

// True when the line ends with a backslash that no backslash escapes: the
// value goes on on the next line.
bool ends_escaped(std::string_view line) {
  // Only an odd run of trailing backslashes leaves the last one unescaped: a line ending in two
  // holds an escaped backslash and is complete, one ending in three goes on.
  std::size_t backslashes = 0;
  while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// The position of the first '=' that no backslash escapes, or npos.
std::size_t unescaped_equals(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      // Skips the escaped character whatever it is, so `a\=b=c` gives 4, the second '=', and `\\=`
      // still finds its '=' after the escaped backslash.
      ++i;
    } else if (line[i] == '=') {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Drops the backslash and keeps the character after it, a line feed included. A lone backslash
    // at the very end has nothing to escape and stays.
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

bool starts_with_commercial(std::string_view title) {
  constexpr std::string_view k_commercial = "Commercial";
  // A prefix match that minds case: "Commercial 2" counts, "commercial" does not. A shorter title
  // just compares unequal.
  return title.substr(0, k_commercial.size()) == k_commercial;
}

// A count of the time base as whole nanoseconds, value * NUM / DEN seconds
// rounded up or down: the time of frame value at DEN / NUM frames a second.
// False beyond a signed 64-bit count.
bool to_nanoseconds(std::int64_t value, std::uint64_t numerator, std::uint64_t denominator,
                    bool round_up, std::int64_t& result) {
  // The time base is seconds per count and a rate is counts per second, so the two numbers change
  // places: 1/1000 becomes 1000/1, and count 1500 lies at 1.5 s.
  const frame_rate rate{denominator, numerator};
  const auto count = static_cast<std::uint64_t>(value);
  return round_up ? frame_first_nanosecond(count, rate, result)
                  : frame_last_nanosecond(count, rate, result);
}

}  // namespace

// An empty string means the line was accepted, here and in the other reading methods; otherwise
// the string is the error.
std::string ffmetadata_list::take_first_line(std::string_view line, std::uint64_t&,
                                             std::vector<time_span>&) {
  if (line != k_ffmetadata_header) {
    return "expected " + std::string(k_ffmetadata_header) + ", found " + shown(line);
  }
  return "";
}

std::string ffmetadata_list::take_line(std::string_view line, std::uint64_t& fault_line,
                                       std::vector<time_span>& breaks) {
  // fault_line comes in as this line's number. It is kept because end_section points fault_line at
  // the chapter's header, and later faults here belong to this line again.
  const std::uint64_t line_number = fault_line;
  // Tested before comments and sections, so a continuing line that starts with ';' or '[' stays
  // part of the value, and an empty one ends it.
  if (!continued_.empty()) {
    // The lines of a continued value make one line, whose limit is that
    // of every line: a value that never ends is refused where it passes it.
    if (continued_.size() + 1 + line.size() > k_break_line_limit)
      return "line is longer than " + std::to_string(k_break_line_limit) + " bytes";
    continued_ += '\n';
    continued_ += line;
    if (ends_escaped(line)) return "";
    std::string whole = std::move(continued_);
    // A moved-from string has no specified content, and continued_ being empty is what marks that
    // no value is open.
    continued_.clear();
    // Always found: a line is stored in continued_ only after its unescaped '=' was seen, and text
    // added behind it cannot move it.
    const std::size_t equals = unescaped_equals(whole);
    return take_entry(unescaped(std::string_view(whole).substr(0, equals)),
                      unescaped(std::string_view(whole).substr(equals + 1)));
  }
  if (line.front() == ';' || line.front() == '#') return "";
  if (line.front() == '[') {
    // Any section header closes the chapter before it. This must come before in_chapter_ and
    // chapter_line_ are set, since end_section resets the whole object.
    if (std::string error = end_section(breaks, fault_line); !error.empty()) return error;
    fault_line = line_number;
    if (line.back() != ']') return "expected [SECTION], found " + shown(line);
    in_chapter_ = line == "[CHAPTER]";
    chapter_line_ = line_number;
    return "";
  }
  const std::size_t equals = unescaped_equals(line);
  if (equals == std::string_view::npos) return "expected KEY=VALUE, found " + shown(line);
  if (ends_escaped(line)) {
    // The backslash stays: escaping the line feed after it, it reads as one.
    continued_ = line;
    return "";
  }
  return take_entry(unescaped(line.substr(0, equals)), unescaped(line.substr(equals + 1)));
}

std::string ffmetadata_list::take_entry(std::string_view key, std::string_view value) {
  // Entries before the first section or in other sections are dropped, so a title for the whole
  // file marks no break.
  if (!in_chapter_) return "";
  if (key == "TIMEBASE") {
    if (has_timebase_) return "a second TIMEBASE in one chapter";
    const std::size_t slash = value.find('/');
    std::uint64_t numerator = 0;
    std::uint64_t denominator = 0;
    if (slash == std::string_view::npos || !parse_count(value.substr(0, slash), numerator) ||
        !parse_count(value.substr(slash + 1), denominator) || numerator == 0 || denominator == 0 ||
        numerator > 0xFFFFFFFFu || denominator > 0xFFFFFFFFu) {
      return "TIMEBASE " + shown(value) + " is not NUM/DEN, two whole numbers above 0";
    }
    numerator_ = numerator;
    denominator_ = denominator;
    has_timebase_ = true;
    return "";
  }
  const bool is_start = key == "START";
  if (is_start || key == "END") {
    // One branch serves both keys; the flag refuses a repeated key, even one with the same value.
    bool& has = is_start ? has_start_ : has_end_;
    if (has) return std::string("a second ") + (is_start ? "START" : "END") + " in one chapter";
    std::uint64_t count = 0;
    if (!value.empty() && value.front() == '-') {
      return std::string(is_start ? "START " : "END ") + shown(value) + " is negative";
    }
    // The upper bound keeps the cast to a signed count below from changing the value.
    if (!parse_count(value, count) ||
        count > std::uint64_t{std::numeric_limits<std::int64_t>::max()}) {
      return std::string(is_start ? "START " : "END ") + shown(value) + " is not a whole number";
    }
    (is_start ? start_ : end_) = static_cast<std::int64_t>(count);
    has = true;
    return "";
  }
  // Metadata keys are read without regard to case, as FFmpeg reads them.
  constexpr std::string_view k_title = "title";
  if (key.size() == k_title.size()) {
    bool title = true;
    for (std::size_t i = 0; i < key.size(); ++i) {
      const char c =
          key[i] >= 'A' && key[i] <= 'Z' ? static_cast<char>(key[i] - 'A' + 'a') : key[i];
      title = title && c == k_title[i];
    }
    // Unlike the other keys, a title may repeat, and the last one decides.
    if (title) commercial_ = starts_with_commercial(value);
  }
  return "";
}

std::string ffmetadata_list::end_section(std::vector<time_span>& breaks,
                                         std::uint64_t& fault_line) {
  if (!in_chapter_) return "";
  fault_line = chapter_line_;
  // The values are copied out so that the object can be reset before the checks: whichever return
  // is taken, no flag or count leaks into the next chapter.
  const bool was_commercial = commercial_;
  const bool had_start = has_start_;
  const bool had_end = has_end_;
  const std::int64_t start = start_;
  const std::int64_t end = end_;
  const std::uint64_t numerator = numerator_;
  const std::uint64_t denominator = denominator_;
  *this = ffmetadata_list{};
  if (!had_start) return "the chapter has no START";
  if (!had_end) return "the chapter has no END";
  if (end < start) {
    return "the chapter's END " + std::to_string(end) + " is before its START " +
           std::to_string(start);
  }
  time_span span;
  if (!to_nanoseconds(start, numerator, denominator, true, span.first))
    return "the chapter's START " + std::to_string(start) + " is too large";
  if (!to_nanoseconds(end, numerator, denominator, false, span.last))
    return "the chapter's END " + std::to_string(end) + " is too large";
  // START rounds up and END down, so a chapter can hold no whole nanosecond: counts 1 to 2 of
  // 1/3000000000 give first 1 and last 0, and are dropped. Chapters that are not commercials still
  // had to pass the checks above.
  if (was_commercial && span.first <= span.last) breaks.push_back(span);
  return "";
}

std::string ffmetadata_list::finish(std::vector<time_span>& breaks, std::uint64_t& fault_line) {
  if (!continued_.empty()) return "the list ends inside a value continued with a backslash";
  // No header follows the last chapter, so it is closed here; without this call its break would be
  // lost.
  return end_section(breaks, fault_line);
}

void ffmetadata_chapters::chapter(std::string& text, std::int64_t start, std::int64_t end,
                                  const char* title) {
  // With a time base of one nanosecond, offsets are written as they are, without rounding.
  text += "[CHAPTER]\nTIMEBASE=1/1000000000\nSTART=";
  text += std::to_string(start);
  text += "\nEND=";
  text += std::to_string(end);
  text += "\ntitle=";
  text += title;
  text += '\n';
  any_chapter_ = true;
}

void ffmetadata_chapters::add_break(listing_text& out, std::int64_t first, std::int64_t last) {
  std::string& text = out.text();
  // The show fills the stretch since the last break.
  if (first > covered_) chapter(text, covered_, first, "Show");
  chapter(text, first, last, "Commercial");
  // covered_ never moves back. After a break ending at 2 s, one at 0 s leaves it at 2 s, so the
  // next show chapter does not repeat time already listed.
  if (last > covered_) covered_ = last;
}

void ffmetadata_chapters::finish(listing_text& out, std::int64_t end) {
  std::string& text = out.text();
  // After breaks 5 to 7 and 9 to 9, an end of 9 adds nothing. With no chapter written, a show
  // chapter is added even if it is empty, so the list has at least one.
  if (end > covered_ || !any_chapter_)
    chapter(text, covered_, end > covered_ ? end : covered_, "Show");
}

std::unique_ptr<line_list_reader> make_ffmetadata_reader(const std::optional<frame_rate>&) {
  return std::make_unique<ffmetadata_list>();
}

std::unique_ptr<list_writer> make_ffmetadata_writer(std::string& text,
                                                    const std::optional<frame_rate>&) {
  // Written on creation, so the header precedes every chapter, as take_first_line expects when a
  // list is read.
  text += ";FFMETADATA1\n";
  return std::make_unique<ffmetadata_chapters>();
}

}  // namespace commercial
