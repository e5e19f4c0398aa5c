#include "guidedump/core/local_time_cache.h"

#include <limits>

namespace guidedump {

namespace {

constexpr std::int64_t k_minute = 60;
constexpr std::int64_t k_hour = 3600;
constexpr std::int64_t k_day = 86400;

// Whether fields are seconds plus their offset, as arithmetic without leap
// seconds gives them: a zone that counts leap seconds is off by them.
bool follows_arithmetic(std::int64_t seconds, const broken_down_time& fields) {
  if (fields.hour < 0 || fields.hour > 23 || fields.minute < 0 || fields.minute > 59 ||
      fields.second < 0 || fields.second > 59)
    return false;
  const std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 4;
  if (seconds > limit || seconds < -limit || fields.utc_offset > k_day ||
      fields.utc_offset < -k_day)
    return false;
  std::int64_t of_day = (seconds + fields.utc_offset) % k_day;
  if (of_day < 0) of_day += k_day;
  return of_day == fields.hour * k_hour + fields.minute * k_minute + fields.second;
}

bool same_hour(const broken_down_time& a, const broken_down_time& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.utc_offset == b.utc_offset;
}

}  // namespace

bool local_time_cache::call(std::int64_t seconds, broken_down_time& out) {
  ++calls_;
  return local_time_(seconds, out);
}

// Both ends of the hour have the last value's hour and offset, and minutes
// and seconds 00:00 and 59:59.
bool local_time_cache::hour_is_plain() {
  broken_down_time first;
  broken_down_time last;
  const std::int64_t end = hour_start_ + k_hour - 1;
  return call(hour_start_, first) && same_hour(first, last_) && first.minute == 0 &&
         first.second == 0 && follows_arithmetic(hour_start_, first) && call(end, last) &&
         same_hour(last, last_) && last.minute == 59 && last.second == 59 &&
         follows_arithmetic(end, last);
}

bool local_time_cache::operator()(std::int64_t seconds, broken_down_time& out) {
  if (have_last_ && seconds == last_seconds_) {
    out = last_;
    return true;
  }
  if (have_last_ && arithmetic_ && seconds >= hour_start_ && seconds - hour_start_ < k_hour) {
    if (!checked_) {
      checked_ = hour_is_plain();
      arithmetic_ = checked_;
      if (!checked_) {
        have_refused_ = true;
        refused_start_ = hour_start_;
      }
    }
    if (checked_) {
      const std::int64_t into_hour = seconds - hour_start_;
      out = last_;
      out.minute = static_cast<int>(into_hour / k_minute);
      out.second = static_cast<int>(into_hour % k_minute);
      return true;
    }
  }
  broken_down_time fields;
  if (!call(seconds, fields)) return false;
  have_last_ = true;
  last_seconds_ = seconds;
  last_ = fields;
  arithmetic_ = follows_arithmetic(seconds, fields);
  checked_ = false;
  if (arithmetic_) {
    hour_start_ = seconds - (fields.minute * k_minute + fields.second);
    arithmetic_ = !have_refused_ || hour_start_ != refused_start_;
  }
  out = fields;
  return true;
}

}  // namespace guidedump
