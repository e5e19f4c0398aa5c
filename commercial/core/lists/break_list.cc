// break_list: reading EDL and Comskip break lists, line by line.
#include "commercial/core/lists/break_list.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "commercial/core/exact_time.h"
#include "commercial/core/lists/break_listing.h"
#include "commercial/core/lists/list_text.h"
#include "commercial/core/lists/videoredo_lines.h"
#include "commercial/core/pass_messages.h"

namespace commercial {

namespace {

constexpr std::string_view k_byte_order_mark = "\xEF\xBB\xBF";
// The most bytes of markup before its root element.
constexpr std::size_t k_markup_head_limit = 65536;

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

bool break_list_reader::fail(const std::string& what) {
  error_ = name_ + ":" + std::to_string(line_number_) + ": " + what;
  return false;
}

bool break_list_reader::feed(std::string_view bytes) {
  if (!error_.empty()) return false;
  if (mode_ == mode::head && !take_head(bytes)) return false;
  switch (mode_) {
    case mode::head:
      return true;
    case mode::lines:
      return feed_lines(bytes);
    case mode::markup:
      return feed_markup(bytes);
  }
  return true;
}

bool break_list_reader::take_head(std::string_view& bytes) {
  const bool markup_only =
      options_.format == list_format::videoredo || options_.format == list_format::beyondtv;
  if (options_.format != list_format::automatic && !markup_only) return start_mode(mode::lines);
  while (!bytes.empty()) {
    const char c = bytes.front();
    const bool at_start = head_line_feeds_ == 0 && head_blanks_.empty();
    if (at_start && head_mark_ < k_byte_order_mark.size() && c == k_byte_order_mark[head_mark_]) {
      ++head_mark_;
    } else if (at_start && head_mark_ != 0 && head_mark_ < k_byte_order_mark.size()) {
      return start_mode(mode::lines);
    } else if (c == '\n') {
      // A line of blanks, CR LF ended or not, is blank to the line reader
      // too; another CR makes it a line of its own.
      std::string_view line = head_blanks_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.find('\r') != std::string_view::npos) return start_mode(mode::lines);
      ++head_line_feeds_;
      head_blanks_.clear();
    } else if ((is_blank(c) || c == '\r') && head_blanks_.size() < k_break_line_limit) {
      head_blanks_ += c;
    } else {
      return start_mode(starts_markup(c) || markup_only ? mode::markup : mode::lines);
    }
    bytes.remove_prefix(1);
  }
  return true;
}

// Replays the head to the reader chosen: the same bytes for lines, without
// the byte order mark for markup.
bool break_list_reader::start_mode(mode chosen) {
  mode_ = chosen;
  if (chosen == mode::markup) {
    markup_ = std::make_unique<markup_list>(
        options_.format == list_format::videoredo  ? markup_choice::videoredo
        : options_.format == list_format::beyondtv ? markup_choice::beyondtv
                                                   : markup_choice::any);
    format_ = format::videoredo;
  } else if (!feed_lines(k_byte_order_mark.substr(0, head_mark_))) {
    return false;
  }
  // Markup may turn out to be lines (VideoReDo 2) on the way.
  const auto feed_head = [this](std::string_view bytes) {
    return mode_ == mode::lines ? feed_lines(bytes) : feed_markup(bytes);
  };
  // The line feeds go in blocks, however many there were.
  const std::string line_feeds(4096, '\n');
  for (std::uint64_t left = head_line_feeds_; left != 0;) {
    const std::size_t count =
        left < line_feeds.size() ? static_cast<std::size_t>(left) : line_feeds.size();
    if (!feed_head(std::string_view(line_feeds).substr(0, count))) return false;
    left -= count;
  }
  const std::string blanks = std::move(head_blanks_);
  head_blanks_.clear();
  head_blanks_.shrink_to_fit();
  return feed_head(blanks);
}

bool break_list_reader::feed_markup(std::string_view bytes) {
  const bool deciding = !markup_->decided();
  // Until the root element says what the list is, its bytes are read as the
  // lines of a VideoReDo 2 project as well, which it may turn out to be:
  // the lines' reader keeps no more of them than it would as lines.
  if (deciding) {
    markup_head_bytes_ += bytes.size();
    if (head_lines_error_.empty() && !feed_lines(bytes)) {
      head_lines_error_ = std::move(error_);
      error_.clear();
    }
  }
  const bool fed = markup_->feed(bytes);
  if (markup_->wants_lines()) return take_head_lines();
  if (!fed) return markup_fault();
  if (markup_->decided()) {
    if (deciding) drop_head_lines();
  } else if (markup_head_bytes_ > k_markup_head_limit) {
    line_number_ = markup_->line();
    return fail("no root element in the first " + std::to_string(k_markup_head_limit) + " bytes");
  }
  return true;
}

// A VideoReDo 2 project: the lines read so far are its lines, from the
// first, and the rest follow them.
bool break_list_reader::take_head_lines() {
  markup_.reset();
  mode_ = mode::lines;
  if (head_lines_error_.empty()) return true;
  error_ = std::move(head_lines_error_);
  return false;
}

// Markup: what was read of it as lines holds nothing of the list.
void break_list_reader::drop_head_lines() {
  breaks_read_ = breaks_read();
  list_ = break_list{};
  std::string().swap(pending_);
  std::string().swap(head_lines_error_);
  skipping_long_line_ = false;
  line_number_ = 0;
  format_ = format::unknown;
}

bool break_list_reader::markup_fault() {
  if (markup_->whole_list_fault()) {
    error_ = name_ + ": " + markup_->error();
    return false;
  }
  line_number_ = markup_->line();
  return fail(markup_->error());
}

bool break_list_reader::feed_lines(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t newline = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, newline);
    // A line past the limit is judged at once, without waiting for its
    // line feed: a comment is skipped to its end, anything else is refused.
    if (!skipping_long_line_) {
      const std::size_t room = k_break_line_limit - pending_.size();
      if (piece.size() > room) {
        pending_.append(piece.substr(0, room));
        if (!take_line(pending_, true)) return false;
        pending_.clear();
        skipping_long_line_ = true;
      } else {
        pending_.append(piece);
      }
    }
    if (newline == std::string_view::npos) break;
    if (!skipping_long_line_ && !take_line(pending_, false)) return false;
    pending_.clear();
    skipping_long_line_ = false;
    bytes.remove_prefix(newline + 1);
  }
  return true;
}

bool break_list_reader::finish(break_list& list) {
  if (!error_.empty()) return false;
  if (mode_ == mode::head && !start_mode(mode::lines)) return false;
  if (mode_ == mode::markup) {
    // The text of a <Version> root may say at the very end that the list
    // is VideoReDo 2's lines.
    const bool finished = markup_->finish();
    if (markup_->wants_lines()) {
      if (!take_head_lines()) return false;
    } else if (!finished) {
      return markup_fault();
    } else {
      list_.breaks = std::move(markup_->breaks);
      list_.skipped = markup_->skipped;
    }
  }
  if (!pending_.empty() && !take_line(pending_, false)) return false;
  pending_.clear();
  if (format_ == format::frames_header) {
    ++line_number_;
    return fail("the frame list ends before its line of dashes");
  }
  if (format_ == format::chapters) {
    std::uint64_t fault_line = line_number_;
    if (const std::string error = chapters_.finish(fault_line); !error.empty()) {
      line_number_ = fault_line;
      return fail(error);
    }
  }
  if (format_ == format::vdr) {
    std::uint64_t fault_line = line_number_;
    if (const std::string error = vdr_->finish(fault_line); !error.empty()) {
      line_number_ = fault_line;
      return fail(error);
    }
  }
  if (format_ == format::ffmetadata) {
    std::uint64_t fault_line = line_number_;
    if (const std::string error = ffmetadata_.finish(list_.breaks, fault_line); !error.empty()) {
      line_number_ = fault_line;
      return fail(error);
    }
  }
  // Lines of two fields and nothing else read: most likely a frame list
  // that lost its header, which would otherwise mark nothing in silence.
  if (format_ == format::edl && options_.format == list_format::automatic && !any_edit_ &&
      first_two_field_line_ != 0) {
    line_number_ = first_two_field_line_;
    return fail(
        "not a break list (a Comskip frame list needs its \"FILE PROCESSING COMPLETE\" line)");
  }
  // A closing entry, the last of the list, holds no break.
  if (held_entry_) list_.closing_entry_line = held_entry_line_;
  held_entry_.reset();
  breaks_read_ = breaks_read();
  merge_time_spans(list_.breaks);
  list = std::move(list_);
  list_ = break_list{};
  return true;
}

std::size_t break_list_reader::breaks_read() const {
  return std::max(breaks_read_, list_.breaks.size() + (markup_ ? markup_->breaks.size() : 0));
}

bool break_list_reader::take_line(std::string_view line, bool too_long) {
  ++line_number_;
  if (line_number_ == 1 && line.substr(0, k_byte_order_mark.size()) == k_byte_order_mark) {
    line.remove_prefix(k_byte_order_mark.size());
  }
  if (!too_long && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  line = trimmed(line);
  // A comment may be long: only its start is kept.
  const bool edl_comments =
      format_ == format::edl ||
      (format_ == format::unknown &&
       (options_.format == list_format::automatic || options_.format == list_format::edl));
  if (edl_comments && is_edl_comment(line)) {
    format_ = format::edl;
    return true;
  }
  if (too_long) return fail("line is longer than " + std::to_string(k_break_line_limit) + " bytes");
  if (line.empty()) return true;
  switch (format_) {
    case format::unknown:
      return take_first_line(line);
    case format::edl:
      return take_edl_line(line);
    case format::frames_header:
      if (!is_dashes(line)) return fail("expected the line of dashes after the frame list header");
      format_ = format::frames;
      return true;
    case format::frames:
      return take_frame_line(line);
    case format::vdr:
      return take_vdr_line(line);
    case format::chapters:
      return take_chapter_line(line);
    case format::videoredo: {
      const std::string error = take_videoredo_line(line, list_.breaks, list_.skipped);
      return error.empty() || fail(error);
    }
    case format::ffmetadata: {
      std::uint64_t fault_line = line_number_;
      const std::string error = ffmetadata_.take_line(line, fault_line, list_.breaks);
      if (error.empty()) return true;
      line_number_ = fault_line;
      return fail(error);
    }
  }
  return true;
}

bool break_list_reader::take_first_line(std::string_view line) {
  // The format that --edl-format names, or the one the line is of.
  const list_format chosen = options_.format != list_format::automatic
                                 ? options_.format
                                 : recognise_list_format(line).value_or(list_format::edl);
  switch (chosen) {
    case list_format::ffmetadata:
      if (line != k_ffmetadata_header) {
        return fail("expected " + std::string(k_ffmetadata_header) + ", found " + shown(line));
      }
      format_ = format::ffmetadata;
      return true;
    case list_format::comskip:
      if (line.substr(0, k_frame_header.size()) == k_frame_header) return take_frame_header(line);
      if (options_.format != list_format::comskip) {
        return fail("a frame list without its FILE PROCESSING COMPLETE line");
      }
      if (!start_frames_without_header()) return false;
      return is_dashes(line) || take_frame_line(line);
    case list_format::chapters:
      format_ = format::chapters;
      return take_chapter_line(line);
    case list_format::vdr:
      format_ = format::vdr;
      vdr_.emplace(options_.rate);
      return take_vdr_line(line);
    case list_format::automatic:
    case list_format::edl:
    case list_format::videoredo:
    case list_format::beyondtv:
      // Markup is read as lines only when its first byte did not start the
      // list; the EDL's reader says what is wrong with it, as with any line
      // that no format claims.
      break;
  }
  format_ = format::edl;
  return take_edl_line(line);
}

bool break_list_reader::take_chapter_line(std::string_view line) {
  std::uint64_t fault_line = line_number_;
  const std::string error = chapters_.take_line(line, fault_line, list_.breaks);
  if (error.empty()) return true;
  line_number_ = fault_line;
  return fail(error);
}

bool break_list_reader::take_vdr_line(std::string_view line) {
  const std::string error = vdr_->take_line(line, line_number_, list_.breaks);
  return error.empty() || fail(error);
}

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

std::string break_list_notes(const std::string& name, const break_list& list) {
  std::string notes;
  if (list.skipped != 0) notes += skipped_lines_note(name, list.skipped);
  if (list.closing_entry_line != 0) {
    notes += "*** NOTE: " + name + ":" + std::to_string(list.closing_entry_line) +
             ": skipped the closing entry at the last frame, which is not a break\n";
  }
  return notes;
}

void merge_time_spans(std::vector<time_span>& spans) {
  std::sort(spans.begin(), spans.end(),
            [](const time_span& a, const time_span& b) { return a.first < b.first; });
  std::size_t kept = 0;
  for (const time_span& span : spans) {
    if (kept != 0) {
      time_span& last = spans[kept - 1];
      // Touching spans (one ends a nanosecond before the next begins) hold
      // the same records as one.
      if (last.last == std::numeric_limits<std::int64_t>::max() || span.first <= last.last + 1) {
        last.last = std::max(last.last, span.last);
        continue;
      }
    }
    spans[kept++] = span;
  }
  spans.resize(kept);
  spans.shrink_to_fit();
}

bool parse_break_list(std::string_view text, const std::string& name, break_list& list,
                      std::string& error, const break_list_options& options) {
  break_list_reader reader(name, options);
  if (reader.feed(text) && reader.finish(list)) return true;
  error = reader.error();
  return false;
}

}  // namespace commercial
