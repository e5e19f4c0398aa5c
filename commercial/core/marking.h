#pragma once
// marking: the marking pass. One forward pass copies the index records from
// an input to an output and, in every record whose time lies inside a closed
// window of seconds, sets or clears bits of flag_byte. Time is counted from
// record 1; record 0 passes unchanged.

#include <cstddef>
#include <cstdint>

#include "commercial/core/index_record.h"
#include "commercial/cli/index_stream.h"

namespace commercial {

struct marking_options {
  std::uint32_t start = 0;           // first second of the window, inclusive
  std::uint32_t end = 0xFFFFFFFFu;   // last second of the window, inclusive
  bool add = true;                   // set the mask bits; false: clear them
  std::uint32_t mask = 1;            // only its low 8 bits are used
};

// What the pass keeps from one record to the next.
struct marking_state {
  std::uint64_t record_number = 0;  // records seen before the one in hand
  std::uint64_t base_time = 0;      // record 1's timestamp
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

// A flag byte inside the window with the mask bits set (add) or cleared.
inline std::uint8_t marked_flag(const marking_window& window, std::uint8_t flag_byte) {
  return static_cast<std::uint8_t>(window.add ? flag_byte | window.bits : flag_byte & ~window.bits);
}

// One record of the pass: record 0 is left alone, record 1 sets the base
// time, and a record inside the window gets its mask bits set (add) or
// cleared. Returns true when flag_byte changed.
inline bool mark_index_record(index_record& record, marking_state& state, const marking_window& window) {
  const std::uint64_t n = state.record_number++;
  if (n == 0) return false;
  if (n == 1) state.base_time = record.timestamp;
  const auto difference = static_cast<std::int64_t>(record.timestamp - state.base_time);
  if (!in_window(window, difference)) return false;
  const std::uint8_t flag = marked_flag(window, record.flag_byte);
  if (flag == record.flag_byte) return false;
  record.flag_byte = flag;
  return true;
}

enum class marking_failure { none, read, write };

struct marking_result {
  std::uint64_t records = 0;        // whole records read
  std::size_t fragment_bytes = 0;   // 1 to 31 bytes after the last whole record
  marking_failure failure = marking_failure::none;
  int error = 0;                    // errno of the failed read or write
};

// The pass over a whole input. A stream output receives every record, marked
// or not, followed by any trailing fragment exactly as it came; an in-place
// output receives only the records that changed. Record n is handed to the
// output only after it has been read. Returns 0, or -1 when a read or a
// write failed (result says which); the pass prints nothing.
int mark_commercials(index_input& input, index_output& output, const marking_options& options,
                     marking_result& result);

}  // namespace commercial
