#pragma once
// Local time, as the listing shows its time stamps: a function that the
// shell hands the core (the program's reads the machine's time zone). It
// gives the offset from UTC beside the fields, so that a caller may convert
// once and add seconds within the same hour.

#include <cstdint>

namespace guidedump {

struct broken_down_time {
  std::int64_t year = 0;        // 2005 for 2005
  int month = 0;                // 1 to 12
  int day = 0;                  // 1 to 31
  int hour = 0;                 // 0 to 23
  int minute = 0;               // 0 to 59
  int second = 0;               // 0 to 60
  std::int64_t utc_offset = 0;  // seconds east of UTC
};

// Fills out with the local time of seconds since 1970-01-01 00:00:00 UTC;
// returns false when that time cannot be converted.
using local_time_function = bool (*)(std::int64_t seconds, broken_down_time& out);

}  // namespace guidedump
