#pragma once
// time_span: the records of a break, as whole nanoseconds after record 1.

#include <cstdint>

namespace commercial {

// The records of a break: every record whose offset from record 1, in whole
// nanoseconds, lies within [first, last].
struct time_span {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

}  // namespace commercial
