#pragma once
// vdr_marks: a VDR marks file read as a break list: one mark a line,
// "H:MM:SS.FF [comment]", FF a frame number within the second at the
// recording's rate (which the file does not say: --fps gives it), the
// frame part optional. The marks go in pairs, as Comskip writes them
// ("0:02:00.12 start", "0:03:07.10 end"): the first of each pair starts a
// break, the second ends it, both included. Marks must not go backwards.
// --list=vdr writes its breaks so, at the end, in time order.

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

// True when the line reads as a mark and not as an EDL line: a first word
// H:MM:SS[.FF], and no second word that is a time of an EDL (#FRAME
// included).
bool looks_like_vdr_mark(std::string_view line);

class vdr_marks final : public line_list_reader {
 public:
  explicit vdr_marks(std::optional<frame_rate> rate) : rate_(rate) {}
  // One mark; what is wrong with it is on its own line.
  std::string take_line(std::string_view line, std::uint64_t& fault_line,
                        std::vector<time_span>& breaks) override;
  // A start mark that no mark ends is the fault of its line.
  std::string finish(std::vector<time_span>& breaks, std::uint64_t& fault_line) override;

 private:
  std::optional<frame_rate> rate_;
  bool open_ = false;  // a start mark read, its end not yet
  std::int64_t start_ = 0;
  std::uint64_t start_line_ = 0;
  std::string start_text_;
  bool any_ = false;
  std::int64_t last_ = 0;  // the first nanosecond of the last mark
};

// The writer: the marks of runs sorted by their first record, at rate, a
// start and an end mark for each break, its first record's mark at or
// before it and its last's at or after it.
void write_vdr_marks(const std::vector<time_span>& runs, const frame_rate& rate, listing_text& out);

// The reader of --edl-format=vdr, marks that count frames at rate.
std::unique_ptr<line_list_reader> make_vdr_reader(const std::optional<frame_rate>& rate);

// --list=vdr's writer; without a rate it writes nothing.
std::unique_ptr<list_writer> make_vdr_writer(std::string& text,
                                             const std::optional<frame_rate>& rate);

}  // namespace commercial
