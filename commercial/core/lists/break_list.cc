// break_list: reading break lists, as lines or as markup; the lines of
// each format are read in its own file.
#include "commercial/core/lists/break_list.h"

#include <algorithm>
#include <limits>

#include "commercial/core/exact_time.h"
#include "commercial/core/lists/list_text.h"
#include "commercial/core/lists/videoredo_lines.h"
#include "commercial/core/message_forms.h"
#include "commercial/core/pass_messages.h"

namespace commercial {

namespace {

constexpr std::string_view k_byte_order_mark = "\xEF\xBB\xBF";
// The most bytes of markup before its root element.
constexpr std::size_t k_markup_head_limit = 65536;

}  // namespace

bool break_list_reader::fail(const std::string& what) {
  error_ = message_text("%s:%s: %s", {name_, std::to_string(line_number_), what});
  return false;
}

bool break_list_reader::fail_at(std::uint64_t line, const std::string& what) {
  line_number_ = line;
  return fail(what);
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
    markup_ = std::make_unique<markup_list>(options_.format);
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
  row_reader_.reset();
}

bool break_list_reader::markup_fault() {
  if (markup_->whole_list_fault()) {
    error_ = message_text("%s: %s", {name_, markup_->error()});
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
  if (format_ == format::row) {
    std::uint64_t fault_line = line_number_;
    if (const std::string error = row_reader_->finish(list_.breaks, fault_line); !error.empty())
      return fail_at(fault_line, error);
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
    case format::videoredo: {
      const std::string error = take_videoredo_line(line, list_.breaks, list_.skipped);
      return error.empty() || fail(error);
    }
    case format::row: {
      std::uint64_t fault_line = line_number_;
      const std::string error = row_reader_->take_line(line, fault_line, list_.breaks);
      return error.empty() || fail_at(fault_line, error);
    }
  }
  return true;
}

bool break_list_reader::take_first_line(std::string_view line) {
  // The format that --edl-format names, or the one the line is of.
  const list_format chosen = options_.format != list_format::automatic
                                 ? options_.format
                                 : recognise_list_format(line).value_or(list_format::edl);
  if (const list_format_row* row = find_list_format(chosen); row && row->make_reader) {
    row_reader_ = row->make_reader(options_.rate);
    format_ = format::row;
    std::uint64_t fault_line = line_number_;
    const std::string error = row_reader_->take_first_line(line, fault_line, list_.breaks);
    return error.empty() || fail_at(fault_line, error);
  }
  if (chosen == list_format::comskip) {
    if (line.substr(0, k_frame_header.size()) == k_frame_header) return take_frame_header(line);
    if (options_.format != list_format::comskip) {
      return fail("a frame list without its FILE PROCESSING COMPLETE line");
    }
    if (!start_frames_without_header()) return false;
    return is_dashes(line) || take_frame_line(line);
  }
  // An EDL line, or markup read as lines, which happens only when its first
  // byte did not start the list: the EDL's reader says what is wrong with
  // it, as with any line that no format claims.
  format_ = format::edl;
  return take_edl_line(line);
}

std::string break_list_notes(const std::string& name, const break_list& list) {
  std::string notes;
  if (list.skipped != 0) notes += skipped_lines_note(name, list.skipped);
  if (list.closing_entry_line != 0) {
    notes += closing_entry_note(name, list.closing_entry_line);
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
