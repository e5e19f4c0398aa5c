/*
 * Converts seconds since 1970 to local calendar fields through localtime_r; on failure out stays
 * untouched.
 */
#include "guidedump/cli/system_local_time.h"

#include <ctime>

namespace guidedump {

bool system_local_time(std::int64_t seconds, broken_down_time& out) {
  const auto t = static_cast<std::time_t>(seconds);
  if (static_cast<std::int64_t>(t) != seconds) return false;  // time_t too narrow
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return false;
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 give 2024, month 1.
  out.year = std::int64_t{tm.tm_year} + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.utc_offset = tm.tm_gmtoff;
  return true;
}

}  // namespace guidedump
