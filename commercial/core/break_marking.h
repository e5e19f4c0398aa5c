#pragma once
// break_marking: one pass over an index that marks, clears or replaces the
// marks of a whole break list, lists the runs of marked records, or both,
// and may write nothing at all (a dry run). A record lies in a break when
// its exact offset from record 1, in nanoseconds, lies within one of the
// list's spans, both ends included. Record 0 is never changed or listed.

#include <cstddef>
#include <cstdint>
#include <span>

#include "commercial/core/lists/break_list.h"
#include "commercial/core/lists/break_listing.h"
#include "commercial/core/record_blocks.h"

namespace commercial {

enum class break_mode {
  keep,     // change nothing (listing only)
  add,      // set the mask bits inside the breaks
  remove,   // clear them inside the breaks
  replace,  // clear them everywhere from record 1 on, then set them inside
};

struct break_pass_options {
  std::span<const time_span> breaks;  // sorted and merged (merge_time_spans)
  break_mode mode = break_mode::add;
  std::uint8_t bits = 1;         // the flag bits to set or clear
  std::uint8_t listed_bits = 1;  // a record with any of these bits is marked, for the listing
};

enum class marking_failure { none, read, write };

// What the pass found and did.
struct break_pass_result {
  std::uint64_t records = 0;           // whole records read
  std::uint64_t changed = 0;           // records whose flag byte changed (or would)
  std::size_t fragment_bytes = 0;      // 1 to 31 bytes after the last whole record
  std::int64_t last_offset = 0;        // the last record's offset from record 1 (0 without one)
  std::uint64_t backwards_record = 0;  // the first record whose time fell within a run, 0 if none
  marking_failure failure = marking_failure::none;
  int error = 0;  // error number of the failed read or write
};

// The pass. With an output, every record goes to it as the marking pass
// sends them (a stream output gets every byte and the fragment, an
// in-place output the changed records at their offsets); without one
// (nullptr) nothing is written anywhere. With a listing, each run of marked
// records, as they stand after the change, is handed to it, in order; a
// run ends where time decreases, so its last record is never before its
// first.
// Returns 0, or -1 when a read or a write failed (result says which).
int run_break_pass(record_source& input, record_sink* output, const break_pass_options& options,
                   break_listing* listing, break_pass_result& result);

// The pass over an index in memory, edited where it lies.
int mark_in_memory(std::span<std::uint8_t> index, const break_pass_options& options,
                   break_listing* listing, break_pass_result& result);

}  // namespace commercial
