#pragma once
// break_listing: the marked breaks of an index as a Kodi EDL
// ("START<TAB>END<TAB>3" a break) or as an FFmpeg metadata file whose
// chapters alternate "Show" and "Commercial" over the recording, both
// written as the breaks are found; or as a Comskip frame list, VDR marks or
// mkvmerge simple chapters, which count frames or milliseconds: these hold
// the breaks until the end, and write them in time order, a break that
// starts before the one before it ends (in their unit) joined to it. Each
// form's writer is in the file of its reader, made by its row of
// k_list_writers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commercial/core/frame_rate.h"
#include "commercial/core/lists/list_formats.h"
#include "commercial/core/lists/listing_text.h"
#include "commercial/core/time_span.h"
#include "common/byte_sink.h"

namespace commercial {

class break_listing {
 public:
  // Writes to sink, in blocks, in a format of k_list_writers. rate is the
  // frame rate of the formats that count frames (ignored by the others);
  // they write nothing without one.
  break_listing(list_format format, orvane::byte_sink& sink,
                std::optional<frame_rate> rate = std::nullopt);

  // The next run of marked records: the offsets of its first and its last
  // record from record 1, in nanoseconds. Runs come in the index's order.
  // The forms other than the EDL hold no time before record 1's: there a
  // run that ends before 0 is left out, and one that starts before 0
  // starts at 0.
  void add_run(std::int64_t first, std::int64_t last);
  // A line of its own ("## ..." in an EDL), after the breaks.
  void add_line(const std::string& line);
  // Ends the listing; end is the last record's offset (0 when the index has
  // no record after record 0), where the chapters of FFmpeg metadata end
  // and which gives a Comskip list its frame count.
  // Returns 0, or the error number of the first write that failed.
  int finish(std::int64_t end);
  // The runs left out so far, which end before record 1's time.
  std::uint64_t left_out() const { return left_out_; }

 private:
  listing_text out_;
  const list_writer_row* row_;           // nullptr for a format --list does not write
  std::unique_ptr<list_writer> writer_;  // the row's
  std::uint64_t left_out_ = 0;
};

}  // namespace commercial
