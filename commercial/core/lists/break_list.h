#pragma once
// break_list: the break lists that commercial detectors write and media
// players read, turned into sorted spans of nanoseconds after record 1.
//
// The formats, told apart by their content (the first line, or the root
// element of markup: list_formats) unless --edl-format names one:
// - Kodi/MPlayer EDL: "START END [ACTION]" a line, separated by spaces or
//   tabs; a time is seconds with an optional fraction, [HH:]MM:SS[.frac],
//   or #FRAME at --fps. Actions 0 (cut) and 3 (commercial break) are
//   breaks; 1 (mute), 2 (scene marker) and lines of two fields are counted
//   and skipped; a list of nothing but two-field lines is refused, as a
//   frame list without its header. "##" starts a comment line.
// - Comskip's frame list: "FILE PROCESSING COMPLETE <frames> FRAMES AT
//   <rate x 100>", a line of dashes, then "START<TAB>END" frame numbers;
//   frames count from 1, so frame f lies at (f - 1) / (rate / 100) seconds,
//   the time that Comskip's own EDL of the same run gives it; a rate of
//   2397, 2997 or 5994 (N x 1000/1001 cut to hundredths) is that exact rate.
//   The last entry, when it ends at the header's frame count and spans one
//   or two frames, is the closing entry Comskip always writes: not a break.
// - FFmpeg metadata (ffmetadata_list), VDR marks (vdr_marks) and mkvmerge
//   simple chapters (simple_chapters), read by the line_list_reader that
//   their rows of k_list_formats make; VideoReDo 2 (videoredo_lines), and
//   the XML of VideoReDo 3 and BeyondTV (markup_list; Comskip's edlx is
//   refused there).
// Blank lines are skipped in all, a line may end with CR LF, and a UTF-8
// byte order mark before the first line is ignored.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commercial/core/frame_rate.h"
#include "commercial/core/lists/comskip_list.h"
#include "commercial/core/lists/line_list_reader.h"
#include "commercial/core/lists/list_formats.h"
#include "commercial/core/lists/list_text.h"
#include "commercial/core/lists/markup_list.h"
#include "commercial/core/time_span.h"

namespace commercial {

struct break_list {
  // Sorted, no two overlapping or touching, none empty.
  std::vector<time_span> breaks;
  // Lines that name no break: EDL actions 1 and 2 and lines of two fields.
  std::uint64_t skipped = 0;
  // The line of the closing entry that Comskip ends a frame list with, one
  // or two frames that end at its last frame, skipped; 0 without one.
  std::uint64_t closing_entry_line = 0;
};

// What the command line tells the readers beyond the list's own bytes.
struct break_list_options {
  // --fps: the rate of the formats that count frames; a Comskip list whose
  // header gives a rate uses its own, which must agree with this one: be
  // what --list=comskip writes for it (cut to hundredths) or what it
  // rounds to.
  std::optional<frame_rate> rate;
  std::string rate_text;  // as given, for messages
  // --edl-format: the list is read as this format, not recognised. A
  // Comskip frame list may then lack its header (--fps gives the rate), and
  // an EDL of two-field lines alone is read as one.
  list_format format = list_format::automatic;
};

// Reads a break list, lines or markup as its first byte other than space
// says, in memory that follows its number of
// breaks, not its size. name is the list's name in messages.
class break_list_reader {
 public:
  explicit break_list_reader(std::string name, break_list_options options = {})
      : name_(std::move(name)), options_(std::move(options)) {}

  // Feeds the next bytes of the list. Returns false once the list is known
  // to be bad; error() then says where and why.
  bool feed(std::string_view bytes);
  // Ends the list: the last line, then sorting and merging. Returns false
  // when the list is bad.
  bool finish(break_list& list);
  // "NAME:LINE: what is wrong", without "*** ERROR: ".
  const std::string& error() const { return error_; }
  // The breaks read so far, before they are merged: the reader's memory
  // is at most 64 KiB and 64 bytes for each, whatever the list's size.
  std::size_t breaks_read() const;

 private:
  // The formats read here, and row: the reader that a row of
  // k_list_formats made reads the lines.
  enum class format { unknown, edl, frames_header, frames, videoredo, row };
  // Before the first byte that tells lines from markup, then one or other.
  enum class mode { head, lines, markup };
  bool take_head(std::string_view& bytes);
  bool start_mode(mode chosen);
  bool feed_lines(std::string_view bytes);
  bool feed_markup(std::string_view bytes);
  bool markup_fault();
  bool take_head_lines();
  void drop_head_lines();
  bool take_line(std::string_view line, bool too_long);
  bool take_first_line(std::string_view line);
  bool take_edl_line(std::string_view line);
  bool take_frame_header(std::string_view line);
  bool take_frame_line(std::string_view line);
  bool start_frames_without_header();
  bool fail(const std::string& what);
  // A fault of line (a line before the last read, for some).
  bool fail_at(std::uint64_t line, const std::string& what);

  std::string name_;
  break_list_options options_;
  std::string error_;
  mode mode_ = mode::head;
  // The head: the bytes of a byte order mark, then line feeds, then the
  // spaces, tabs and CRs of the line they end on.
  std::size_t head_mark_ = 0;
  std::uint64_t head_line_feeds_ = 0;
  std::string head_blanks_;
  std::unique_ptr<markup_list> markup_;
  // The bytes of markup read until its root element says what it is; they
  // are read as lines as well, for a VideoReDo 2 project, and what is
  // wrong with them as lines waits here until the root element is known.
  std::uint64_t markup_head_bytes_ = 0;
  std::string head_lines_error_;
  std::string pending_;              // the line read so far, up to the limit
  bool skipping_long_line_ = false;  // the rest of a long comment, up to its line feed
  std::uint64_t line_number_ = 0;
  format format_ = format::unknown;
  frame_rate rate_;                // of the frame list
  std::uint64_t frame_count_ = 0;  // of the frame list's header
  // The last frame line read, when it could be the closing entry: it is
  // one only if no other follows it.
  std::optional<time_span> held_entry_;
  std::uint64_t held_entry_line_ = 0;
  bool any_edit_ = false;                         // an EDL line with an action
  std::uint64_t first_two_field_line_ = 0;        // 0: none yet
  std::unique_ptr<line_list_reader> row_reader_;  // for format::row
  break_list list_;
  // The breaks read before the list was finished or its lines dropped.
  std::size_t breaks_read_ = 0;
};

// The whole list from bytes in memory. Returns true, or false with the
// message in error.
bool parse_break_list(std::string_view text, const std::string& name, break_list& list,
                      std::string& error, const break_list_options& options = {});

// The notes on a list that was read: how many lines named no break, and
// the closing entry that was skipped; "" when there is nothing to say.
// name is the list's name in messages.
std::string break_list_notes(const std::string& name, const break_list& list);

// Sorts spans by their start and merges those that overlap or touch.
void merge_time_spans(std::vector<time_span>& spans);

}  // namespace commercial
