#pragma once
// simple_chapters: mkvmerge's simple chapter format read as a break list:
// pairs of lines CHAPTERnn=HH:MM:SS.sss and CHAPTERnnNAME=NAME, numbered
// from 01 on. A chapter named "... starts" (Comskip's "Commercial starts")
// starts a break and the next chapter, which must be named "... ends",
// ends it, both included; other chapters mark no break. Chapter times must
// not go backwards. --list=chapters writes its breaks so, at the end, in
// time order.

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

// True when the line is a chapter's time: CHAPTER, digits, "=".
bool looks_like_simple_chapter(std::string_view line);

class simple_chapters final : public line_list_reader {
 public:
  std::string take_line(std::string_view line, std::uint64_t& fault_line,
                        std::vector<time_span>& breaks) override;
  std::string finish(std::vector<time_span>& breaks, std::uint64_t& fault_line) override;

 private:
  std::string take_name(std::string_view name, std::uint64_t& fault_line,
                        std::vector<time_span>& breaks);

  std::uint64_t number_ = 0;     // of the last chapter whose time was read
  bool named_ = true;            // the last chapter's NAME line read
  std::uint64_t time_line_ = 0;  // the line of its time
  std::string time_text_;
  std::int64_t first_ = 0;  // its time: first and last whole nanosecond
  std::int64_t last_ = 0;
  bool any_ = false;
  bool open_ = false;  // a break started, not yet ended
  std::int64_t start_ = 0;
  std::uint64_t start_line_ = 0;
};

// The writer: runs sorted by their first record as pairs of chapters,
// "Commercial starts" at the millisecond at or before a break's first
// record and "Commercial ends" at the one at or after its last.
void write_simple_chapters(const std::vector<time_span>& runs, listing_text& out);

// The reader of --edl-format=chapters.
std::unique_ptr<line_list_reader> make_simple_chapters_reader(
    const std::optional<frame_rate>& rate);

// --list=chapters's writer.
std::unique_ptr<list_writer> make_simple_chapters_writer(std::string& text,
                                                         const std::optional<frame_rate>& rate);

}  // namespace commercial
