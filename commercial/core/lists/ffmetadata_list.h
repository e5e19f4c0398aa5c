#pragma once
// ffmetadata_list: FFmpeg metadata chapters read as a break list. After
// ";FFMETADATA1", KEY=VALUE lines in sections; a [CHAPTER] section holds
// TIMEBASE=NUM/DEN (1/1000000000 when absent), START and END, whole
// counts of the time base, and a title. A chapter whose title begins with
// "Commercial" is a break from START to END, both included, as
// --list=ffmetadata writes them; other chapters and sections are not. A
// value continued over lines with backslashes is one line of at most
// k_break_line_limit bytes, the line feeds within it counted.
// --list=ffmetadata writes chapters that alternate "Show" and "Commercial"
// over the recording, as the breaks are found (ffmetadata_chapters).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commercial/core/frame_rate.h"
#include "commercial/core/lists/line_list_reader.h"
#include "commercial/core/lists/listing_text.h"
#include "commercial/core/time_span.h"

namespace commercial {

// The first line of FFmpeg metadata.
inline constexpr std::string_view k_ffmetadata_header = ";FFMETADATA1";

class ffmetadata_list final : public line_list_reader {
 public:
  // The first line, which must be the header.
  std::string take_first_line(std::string_view line, std::uint64_t& fault_line,
                              std::vector<time_span>& breaks) override;
  // One line after the first (a chapter's own line is the fault_line of
  // its faults).
  std::string take_line(std::string_view line, std::uint64_t& fault_line,
                        std::vector<time_span>& breaks) override;
  std::string finish(std::vector<time_span>& breaks, std::uint64_t& fault_line) override;

 private:
  std::string take_entry(std::string_view key, std::string_view value);
  std::string end_section(std::vector<time_span>& breaks, std::uint64_t& fault_line);

  bool in_chapter_ = false;
  std::uint64_t chapter_line_ = 0;
  std::uint64_t numerator_ = 1;
  std::uint64_t denominator_ = 1000000000;
  std::int64_t start_ = 0;
  std::int64_t end_ = 0;
  bool has_start_ = false;
  bool has_end_ = false;
  bool has_timebase_ = false;
  bool commercial_ = false;
  // A line that ended with a backslash and those after it, joined by
  // their line feeds, at most k_break_line_limit bytes.
  std::string continued_;
};

// The writer: FFmpeg metadata of the breaks in the index's order, each a
// "Commercial" chapter and the stretch before it since the last one a
// "Show" chapter, in nanoseconds.
class ffmetadata_chapters final : public list_writer {
 public:
  // A break from first to last, both at or after 0.
  void add_break(listing_text& out, std::int64_t first, std::int64_t last) override;
  // The show after the last break, to end (the last record's offset); a
  // show from 0 in a listing of no break.
  void finish(listing_text& out, std::int64_t end) override;

 private:
  void chapter(std::string& text, std::int64_t start, std::int64_t end, const char* title);

  std::int64_t covered_ = 0;  // where the last chapter ended
  bool any_chapter_ = false;
};

// The reader of --edl-format=ffmetadata.
std::unique_ptr<line_list_reader> make_ffmetadata_reader(const std::optional<frame_rate>& rate);

// --list=ffmetadata's writer, its header written.
std::unique_ptr<list_writer> make_ffmetadata_writer(std::string& text,
                                                    const std::optional<frame_rate>& rate);

}  // namespace commercial
