#pragma once
// Local time converted once per hour instead of once per value: within an
// hour whose offset from UTC is the same at both ends, local time is the
// hour's first second plus plain arithmetic. A zone whose fields do not
// follow that arithmetic (one that counts leap seconds) gets a call of the
// function for every value, as does an hour in which the offset changes.
// The fields given are always those the function itself gives. Where the
// zone stays the same for the cache's life, a table of hours, direct-mapped
// by hour number, keeps the hours seen, so that values which go to and fro
// between hours cost about one call per hour; otherwise only the last hour
// is kept, and a change of zone shows from the next value in another hour.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "guidedump/core/local_time.h"

namespace guidedump {

class local_time_cache {
 public:
  explicit local_time_cache(local_time_function local_time, bool zone_fixed = false)
      : local_time_(local_time), mask_(zone_fixed ? k_slots - 1 : 0) {}

  // As local_time_function: fills out with the local time of seconds since
  // 1970-01-01 00:00:00 UTC; returns false when it cannot be converted.
  bool operator()(std::int64_t seconds, broken_down_time& out);

  // How many times the function was called, for the tests.
  std::uint64_t calls() const { return calls_; }

  // How many hours the table of a fixed zone holds at once (341 days).
  static constexpr std::size_t k_slots = 8192;

 private:
  enum class hour_state : unsigned char {
    empty,      // no hour
    unchecked,  // its ends not yet checked: only the values seen are reused
    plain,      // both ends checked: every value in it is arithmetic
    refused,    // its ends differ: one call per value
  };
  static constexpr std::uint16_t k_no_value = 0xFFFF;
  // A local hour whose values follow arithmetic: its first second, its
  // fields but minutes and seconds, and up to two values seen in it before
  // its ends are checked (as seconds into the hour).
  struct hour_slot {
    std::int64_t start = 0;
    std::int32_t year = 0;
    std::int32_t utc_offset = 0;
    std::uint16_t seen[2] = {k_no_value, k_no_value};
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    hour_state state = hour_state::empty;
  };

  bool call(std::int64_t seconds, broken_down_time& out);
  bool hour_is_plain(const hour_slot& slot);
  bool from_slot(hour_slot& slot, std::int64_t seconds, broken_down_time& out);
  void keep(std::int64_t seconds, const broken_down_time& fields);
  std::size_t slot_of(std::int64_t hour_start) const;
  hour_slot* existing_slot(std::size_t index) const;

  local_time_function local_time_;
  std::uint64_t calls_ = 0;
  // The last value converted and its fields.
  bool have_last_ = false;
  std::int64_t last_seconds_ = 0;
  broken_down_time last_;
  // The first second of the last value's hour, when it is in the table: a
  // second value in that hour has its ends checked at once.
  bool have_last_hour_ = false;
  std::int64_t last_hour_ = 0;
  // The table, in parts made when a slot in them is first used (one slot
  // alone where the zone may change).
  static constexpr std::size_t k_part = 1024;
  std::size_t mask_;
  std::array<std::unique_ptr<hour_slot[]>, k_slots / k_part> parts_;
};

}  // namespace guidedump
