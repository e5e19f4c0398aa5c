#pragma once
// line_list_reader: the reader of a line format that keeps its state to
// itself (FFmpeg metadata, VDR marks, simple chapters). Its row of
// k_list_formats makes it; break_list_reader then splits the list into
// lines, counts them, skips blank ones and refuses those past
// k_break_line_limit, and hands every other line to it, without its line
// end and trimmed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commercial/core/frame_rate.h"
#include "commercial/core/time_span.h"

namespace commercial {

class line_list_reader {
 public:
  virtual ~line_list_reader() = default;
  // The first line of the list, which the format's row claimed (or any,
  // when --edl-format names the format); read as any other line unless
  // the format has a header. Returns as take_line does.
  virtual std::string take_first_line(std::string_view line, std::uint64_t& fault_line,
                                      std::vector<time_span>& breaks) {
    return take_line(line, fault_line, breaks);
  }
  // One line, whose number fault_line holds. Returns "" or what is wrong,
  // with fault_line set to the line it concerns.
  virtual std::string take_line(std::string_view line, std::uint64_t& fault_line,
                                std::vector<time_span>& breaks) = 0;
  // The end of the list, fault_line holding the last line's number.
  // Returns "" or what is wrong, with fault_line set to the line it
  // concerns.
  virtual std::string finish(std::vector<time_span>& breaks, std::uint64_t& fault_line) = 0;
};

// Makes a format's reader; rate is --fps, for the formats that count
// frames.
using make_line_list_reader =
    std::unique_ptr<line_list_reader> (*)(const std::optional<frame_rate>& rate);

}  // namespace commercial
