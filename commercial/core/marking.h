#pragma once
// marking: the window of -s and -e. A record lies inside a closed window of
// whole seconds when its time after record 1, in seconds as one double,
// lies within it; the window becomes the one span of nanoseconds that the
// marking pass (break_marking) takes. Record 0 passes unchanged.

#include <cstdint>
#include <vector>

#include "commercial/core/break_marking.h"
#include "commercial/core/lists/break_list.h"

namespace commercial {

struct marking_options {
  std::uint32_t start = 0;          // first second of the window, inclusive
  std::uint32_t end = 0xFFFFFFFFu;  // last second of the window, inclusive
  bool add = true;                  // set the mask bits; false: clear them
  std::uint32_t mask = 1;           // only its low 8 bits are used
};

// Seconds of timestamp after base_time: the difference modulo 2^64 read as a
// signed number of nanoseconds, times the double nearest to 1e-9, the exact
// product rounded once to double (to nearest, ties to even), whatever the
// size of the difference.
double seconds_between(std::uint64_t timestamp, std::uint64_t base_time);

// The options made ready for the pass. seconds_between never decreases as
// the difference grows, so "seconds within [start, end]" is the same as "the
// difference in nanoseconds within [first, last]", found once by bisection;
// each record then costs an integer comparison instead of a conversion and
// a multiplication.
struct marking_window {
  std::int64_t first = 0;  // smallest difference whose seconds are >= start
  std::int64_t last = 0;   // largest difference whose seconds are <= end
  bool empty = false;      // no difference qualifies (start above end)
  std::uint8_t bits = 1;   // the low 8 bits of the mask
  bool add = true;
};

marking_window prepare_window(const marking_options& options);

// True when a record this many nanoseconds after record 1 lies in the window.
inline bool in_window(const marking_window& window, std::int64_t difference) {
  return !window.empty && difference >= window.first && difference <= window.last;
}

// The pass options of a window: its one span of differences (none when it
// is empty), kept in spans, which must outlive them; the mask's low 8 bits
// are set (add) or cleared inside it, and listed.
break_pass_options window_pass_options(const marking_options& options,
                                       std::vector<time_span>& spans);

}  // namespace commercial
