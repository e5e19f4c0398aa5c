// break_listing: the marked runs in the form --list names, each form
// written by its own writer.
#include "commercial/core/lists/break_listing.h"

#include <algorithm>

#include "commercial/core/lists/edl_list.h"
#include "commercial/core/lists/simple_chapters.h"
#include "commercial/core/lists/vdr_marks.h"

namespace commercial {

break_listing::break_listing(list_format format, orvane::byte_sink& sink,
                             std::optional<frame_rate> rate)
    : format_(format), out_(sink), rate_(rate) {
  if (format_ == list_format::ffmetadata) ffmetadata_chapters::start(out_.text());
  if (format_ == list_format::comskip && rate_) rate_ = comskip_listing_rate(*rate_);
}

void break_listing::add_run(std::int64_t first, std::int64_t last) {
  // A negative START is refused by the readers of FFmpeg metadata, and the
  // other forms have no time before 0 (Comskip's frame 0 lies a frame
  // before it): a break there would not read back as it was meant.
  if (format_ != list_format::edl) {
    if (last < 0) {
      ++left_out_;
      return;
    }
    if (first < 0) first = 0;
  }
  switch (format_) {
    case list_format::edl:
      append_edl_break(out_.text(), first, last);
      break;
    case list_format::ffmetadata:
      chapters_.add_break(out_.text(), first, last);
      break;
    case list_format::comskip:
    case list_format::vdr:
      if (!rate_) return;
      held_.push_back({first, last});
      return;
    case list_format::chapters:
      held_.push_back({first, last});
      return;
    case list_format::automatic:
    case list_format::videoredo:
    case list_format::beyondtv:
      // Not forms of --list (k_list_writers): no break is written.
      return;
  }
  out_.flush_if_full();
}

void break_listing::add_line(const std::string& line) {
  out_.text() += line;
  out_.text() += '\n';
  out_.flush_if_full();
}

int break_listing::finish(std::int64_t end) {
  if (format_ == list_format::ffmetadata) chapters_.finish(out_.text(), end);
  if (format_ != list_format::edl && format_ != list_format::ffmetadata) {
    // Lines of their own follow the breaks.
    std::string lines;
    lines.swap(out_.text());
    // The runs come in the index's order, which is time order unless time
    // went back.
    const auto earlier = [](const time_span& a, const time_span& b) { return a.first < b.first; };
    if (!std::is_sorted(held_.begin(), held_.end(), earlier)) {
      std::sort(held_.begin(), held_.end(), earlier);
    }
    switch (format_) {
      case list_format::comskip:
        if (rate_) write_comskip_list(held_, *rate_, end, out_);
        break;
      case list_format::vdr:
        if (rate_) write_vdr_marks(held_, *rate_, out_);
        break;
      case list_format::chapters:
        write_simple_chapters(held_, out_);
        break;
      case list_format::edl:
      case list_format::ffmetadata:
      case list_format::automatic:
      case list_format::videoredo:
      case list_format::beyondtv:
        break;
    }
    held_ = {};
    out_.text() += lines;
  }
  return out_.flush();
}

}  // namespace commercial
