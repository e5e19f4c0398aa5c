#pragma once
// markup_list: the break lists written as XML, told apart by their root
// element and read with xml_reader:
// - VideoReDo 3 projects, <VideoReDoProject Version="3">: every <Cut> with
//   <CutTimeStart> and <CutTimeEnd>, counts of 100 ns, is a break from
//   start to end, both included; <SceneMarker> elements are not breaks.
// - BeyondTV chapter files, <cutlist>: every <Region> with <start> and
//   <end>, counts of 100 ns, likewise.
// - VideoReDo 2 projects (<VideoReDoProject Version="2"> or a first line
//   <Version>2) are lines rather than XML: the reader asks for them to be
//   read again as lines (videoredo_lines). A <Version> root says so by the
//   text after it; any version but 2 is not a break list.
// - Comskip's edlx lists, <region start= end=> byte offsets, are refused.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commercial/core/lists/list_formats.h"
#include "commercial/core/lists/xml_reader.h"
#include "commercial/core/time_span.h"

namespace commercial {

class markup_list : private xml_handler {
 public:
  // choice is the format --edl-format names: videoredo or beyondtv allow
  // that one alone, any other both.
  explicit markup_list(list_format choice) : choice_(choice) {}
  markup_list(const markup_list&) = delete;
  markup_list& operator=(const markup_list&) = delete;

  bool feed(std::string_view bytes) { return reader_.feed(bytes); }
  bool finish() { return reader_.finish(); }
  // True once the root element has said what the list is.
  bool decided() const { return kind_ != kind::undecided && kind_ != kind::version; }
  // A VideoReDo 2 project: read the list again, as lines.
  bool wants_lines() const { return kind_ == kind::lines; }
  // The fault concerns the whole list, not a line of it.
  bool whole_list_fault() const { return whole_list_fault_; }
  const std::string& error() const { return reader_.error(); }
  // The line of the fault: the root element's for a list of no format.
  std::uint64_t line() const { return fault_line_ != 0 ? fault_line_ : reader_.line(); }

  std::vector<time_span> breaks;
  std::uint64_t skipped = 0;  // scene markers

 private:
  // version: a <Version> root, whose text is yet to say which.
  enum class kind { undecided, version, probing, videoredo, beyondtv, lines, refused };
  std::string start(std::string_view name, const std::vector<xml_attribute>& attributes,
                    std::size_t depth) override;
  std::string end(std::string_view name, std::size_t depth) override;
  std::string text(std::string_view text) override;
  std::string take_root(std::string_view name, const std::vector<xml_attribute>& attributes);
  std::string not_a_break_list();
  std::string take_version(std::string_view version);
  std::string end_cut();

  list_format choice_;
  xml_reader reader_{*this};
  kind kind_ = kind::undecided;
  bool whole_list_fault_ = false;
  std::string root_;
  std::uint64_t root_line_ = 0;   // the line its start tag ends on
  std::uint64_t fault_line_ = 0;  // 0: the reader's line
  // The element names of the format: a break and its two times.
  std::string_view cut_;
  std::string_view start_;
  std::string_view end_;
  bool in_cut_ = false;
  int field_ = -1;  // 0: inside the start element, 1: the end, -1: neither
  std::string field_text_;
  bool has_[2] = {false, false};
  std::uint64_t ticks_[2] = {0, 0};
};

// A count of 100 ns units as whole nanoseconds; false beyond a signed
// 64-bit count.
bool ticks_to_nanoseconds(std::uint64_t ticks, std::int64_t& nanoseconds);

// A time of a VideoReDo or BeyondTV list, a count of 100 ns units with XML
// space around it: "" with the count, or what is wrong, naming it as what.
std::string parse_ticks(std::string_view text, std::string_view what, std::uint64_t& ticks);

// Adds the break from ticks[0] to ticks[1], both read by parse_ticks: "", or
// that the end, named last_name, is before the start, named first_name.
std::string add_ticks_break(const std::uint64_t (&ticks)[2], std::string_view first_name,
                            std::string_view last_name, std::vector<time_span>& breaks);

}  // namespace commercial
