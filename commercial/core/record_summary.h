#pragma once
// record_summary: what each column of an index holds, over every record
// from record 1 on (record 0, the header, stands apart): for each byte
// offset and each aligned big-endian 16-, 32- and 64-bit word, how many
// distinct values it takes (exactly up to 65,536), its least and greatest
// value and whether it never falls from one record to the next; and the
// steps between consecutive records' times, with their median to the
// microsecond. Memory is bounded by the counts of 65,536 values, whatever
// the index's length.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "commercial/core/break_marking.h"
#include "commercial/core/record_blocks.h"

namespace commercial {

// Distinct values are counted exactly up to this many; one more stands for
// "more than 65536".
inline constexpr std::uint64_t k_distinct_limit = 65536;

struct column_summary {
  unsigned offset = 0;         // of the column's first byte in the record
  unsigned size = 1;           // 1, 2, 4 or 8 bytes
  std::uint64_t distinct = 0;  // up to k_distinct_limit, or k_distinct_limit + 1 for more
  std::uint64_t minimum = 0;   // as the big-endian value of the column's bytes
  std::uint64_t maximum = 0;
  bool never_falls = true;  // no record's value below the one before it
};

// The steps between the times of records n - 1 and n, from n = 2 on, each
// the later time stamp minus the earlier, read as a signed 64-bit number
// (as the marking pass reads offsets).
struct step_summary {
  std::uint64_t steps = 0;
  std::int64_t minimum = 0;  // nanoseconds
  std::int64_t maximum = 0;
  // The lower median, the (steps + 1) / 2-th smallest step, with each step
  // taken in whole microseconds rounded down; unknown when the steps take
  // more than 65,536 such values and the index cannot be read again.
  bool median_known = false;
  std::int64_t median = 0;  // microseconds
};

struct record_summary {
  std::uint64_t records = 0;  // summarised: the whole records from record 1 on
  // The 32 bytes, then the 16-bit words at even offsets, the 32-bit words
  // at multiples of 4 and the 64-bit words at multiples of 8: 60 columns.
  std::vector<column_summary> columns;
  step_summary steps;
};

// The first pass: takes an index's whole records in order, from record 0
// on, a block at a time.
class record_summariser {
 public:
  record_summariser();
  ~record_summariser();
  record_summariser(const record_summariser&) = delete;
  record_summariser& operator=(const record_summariser&) = delete;

  // The next whole records of the index (a multiple of 32 bytes).
  void add(std::span<const std::uint8_t> records);
  // The summary so far; median_known is false when the median needs
  // another pass over the records.
  record_summary summary() const;

 private:
  struct state;
  std::unique_ptr<state> state_;
};

// Reads the index again from its start, or gives nullptr when it cannot
// (a pipe). The source lives until the next call.
using read_index_again = std::function<record_source*()>;

// The whole summary of input: one pass, and when the steps take more
// than 65,536 values in whole microseconds, further passes over what
// again gives, each narrowing the median's range 65,536-fold. result counts
// the records and the fragment of 1 to 31 bytes after the last whole one,
// which is left out. Returns 0, or -1 when a read failed (result says
// which).
int summarise_records(record_source& input, const read_index_again& again, record_summary& summary,
                      break_pass_result& result);

// The summary as text: two tab-separated tables, each with its header
// line, a blank line between them.
//   offset size distinct minimum maximum never falls
// one line a column, in the order of columns: distinct as a number or
// "more than 65536"; minimum and maximum in hex, two digits a byte ("-"
// without a record); never falls "yes" or "no".
//   records steps minimum maximum median
// one line: the records summarised, the steps between them, the least and
// greatest step in seconds as --list writes times, and the median in
// seconds to the microsecond ("-" without a step, "unknown" when it is not
// known).
std::string format_record_summary(const record_summary& summary);

}  // namespace commercial
