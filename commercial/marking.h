#pragma once
// marking: the marking pass. One forward pass copies the index records from
// an input to an output and, in every record whose time lies inside a closed
// window of seconds, sets or clears bits of flag_byte. Time is counted from
// record 1; record 0 passes unchanged.

#include <cstddef>
#include <cstdint>

#include "commercial/index_record.h"
#include "commercial/index_stream.h"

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

// One record of the pass: record 0 is left alone, record 1 sets the base
// time, and a record inside [start, end] gets its mask bits set (add) or
// cleared. Returns true when flag_byte changed.
bool mark_index_record(index_record& record, marking_state& state, const marking_options& options);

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
