#pragma once
// break_listing: the marked breaks of an index, written as they are found,
// as a Kodi EDL ("START<TAB>END<TAB>3" a break) or as an FFmpeg metadata
// file whose chapters alternate "Show" and "Commercial" over the recording.

#include <cstdint>
#include <string>

#include "common/byte_sink.h"

namespace commercial {

enum class listing_format { edl, ffmetadata };

class break_listing {
 public:
  // Writes to sink, in blocks.
  break_listing(listing_format format, orvane::byte_sink& sink);

  // The next run of marked records: the offsets of its first and its last
  // record from record 1, in nanoseconds. Runs come in the index's order.
  void add_run(std::int64_t first, std::int64_t last);
  // A line of its own ("## ..." in an EDL), after the breaks.
  void add_line(const std::string& line);
  // Ends the listing; end is the last record's offset (0 when the index has
  // no record after record 0), where the chapters of FFmpeg metadata end.
  // Returns 0, or the error number of the first write that failed.
  int finish(std::int64_t end);

 private:
  void chapter(std::int64_t start, std::int64_t end, const char* title);
  void flush_if_full();
  int flush();

  listing_format format_;
  orvane::byte_sink& sink_;
  std::string buffer_;
  int error_ = 0;
  std::int64_t covered_ = 0;  // FFmpeg metadata: where the last chapter ended
  bool any_chapter_ = false;
};

}  // namespace commercial
