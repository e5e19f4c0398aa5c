#pragma once
// Local time converted once per hour instead of once per value: within an
// hour whose offset from UTC is the same at both ends, local time is the
// hour's first second plus plain arithmetic. A zone whose fields do not
// follow that arithmetic (one that counts leap seconds) gets a call of the
// function for every value, as does an hour in which the offset changes.
// The fields given are always those the function itself gives.

#include <cstdint>

#include "guidedump/core/local_time.h"

namespace guidedump {

class local_time_cache {
 public:
  explicit local_time_cache(local_time_function local_time) : local_time_(local_time) {}

  // As local_time_function: fills out with the local time of seconds since
  // 1970-01-01 00:00:00 UTC; returns false when it cannot be converted.
  bool operator()(std::int64_t seconds, broken_down_time& out);

  // How many times the function was called, for the tests.
  std::uint64_t calls() const { return calls_; }

 private:
  bool call(std::int64_t seconds, broken_down_time& out);
  bool hour_is_plain();

  local_time_function local_time_;
  std::uint64_t calls_ = 0;
  // The last value converted and its fields.
  bool have_last_ = false;
  std::int64_t last_seconds_ = 0;
  broken_down_time last_;
  // The hour of the last value: its first second; whether the last value's
  // fields follow plain arithmetic; whether both ends of the hour were
  // found to share the last value's offset (checked when the hour is first
  // reused, so that an hour seen once costs one call).
  std::int64_t hour_start_ = 0;
  bool arithmetic_ = false;
  bool checked_ = false;
  // The last hour whose ends were found to differ: one call per value in it.
  bool have_refused_ = false;
  std::int64_t refused_start_ = 0;
};

}  // namespace guidedump
