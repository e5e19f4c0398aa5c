#include "guidedump/core/local_time_cache.h"

#include <limits>

namespace guidedump {

namespace {

constexpr std::int64_t k_minute = 60;
constexpr std::int64_t k_hour = 3600;
constexpr std::int64_t k_day = 86400;
constexpr std::int64_t k_limit = std::numeric_limits<std::int64_t>::max() / 4;

// Whether fields are seconds plus their offset, as arithmetic without leap
// seconds gives them: a zone that counts leap seconds is off by them.
bool follows_arithmetic(std::int64_t seconds, const broken_down_time& fields) {
  if (fields.hour < 0 || fields.hour > 23 || fields.minute < 0 || fields.minute > 59 ||
      fields.second < 0 || fields.second > 59)
    return false;
  if (seconds > k_limit || seconds < -k_limit || fields.utc_offset > k_day ||
      fields.utc_offset < -k_day)
    return false;
  std::int64_t of_day = (seconds + fields.utc_offset) % k_day;
  if (of_day < 0) of_day += k_day;
  return of_day == fields.hour * k_hour + fields.minute * k_minute + fields.second;
}

// Floor division by an hour, for times before the epoch too.
std::int64_t hour_number(std::int64_t seconds) {
  return seconds / k_hour - (seconds % k_hour < 0 ? 1 : 0);
}

}  // namespace

bool local_time_cache::call(std::int64_t seconds, broken_down_time& out) {
  ++calls_;
  return local_time_(seconds, out);
}

std::size_t local_time_cache::slot_of(std::int64_t hour_start) const {
  return static_cast<std::size_t>(static_cast<std::uint64_t>(hour_number(hour_start))) & mask_;
}

inline local_time_cache::hour_slot* local_time_cache::existing_slot(std::size_t index) const {
  hour_slot* const part = parts_[index / k_part].get();
  return part != nullptr ? part + index % k_part : nullptr;
}

// Both ends of the hour have the hour and offset of the values seen in it,
// and minutes and seconds 00:00 and 59:59.
bool local_time_cache::hour_is_plain(const hour_slot& slot) {
  const auto same_hour = [&slot](const broken_down_time& t) {
    return t.year == slot.year && t.month == slot.month && t.day == slot.day &&
           t.hour == slot.hour && t.utc_offset == slot.utc_offset;
  };
  broken_down_time first;
  broken_down_time last;
  const std::int64_t end = slot.start + k_hour - 1;
  return call(slot.start, first) && same_hour(first) && first.minute == 0 && first.second == 0 &&
         follows_arithmetic(slot.start, first) && call(end, last) && same_hour(last) &&
         last.minute == 59 && last.second == 59 && follows_arithmetic(end, last);
}

// Gives the fields of seconds from its hour's slot when the hour is plain or
// the value was seen in it; checks the hour's ends when a value new to it
// comes right after one in it, or when two values were seen already.
inline bool local_time_cache::from_slot(hour_slot& slot, std::int64_t seconds,
                                        broken_down_time& out) {
  const auto offset = static_cast<std::uint16_t>(seconds - slot.start);
  if (slot.state == hour_state::unchecked && offset != slot.seen[0] && offset != slot.seen[1]) {
    const bool after_one_in_it = have_last_hour_ && last_hour_ == slot.start;
    if (!after_one_in_it && slot.seen[1] == k_no_value) return false;
    slot.state = hour_is_plain(slot) ? hour_state::plain : hour_state::refused;
  }
  if (slot.state == hour_state::refused) return false;
  out.year = slot.year;
  out.month = slot.month;
  out.day = slot.day;
  out.hour = slot.hour;
  out.minute = offset / k_minute;
  out.second = offset % k_minute;
  out.utc_offset = slot.utc_offset;
  return true;
}

// Puts the hour of a value just converted into the table, or the value into
// its hour's slot; an hour whose ends were found to differ stays so.
void local_time_cache::keep(std::int64_t seconds, const broken_down_time& fields) {
  have_last_hour_ = false;
  if (!follows_arithmetic(seconds, fields) ||
      fields.year < std::numeric_limits<std::int32_t>::min() ||
      fields.year > std::numeric_limits<std::int32_t>::max() || fields.month < 0 ||
      fields.month > 255 || fields.day < 0 || fields.day > 255)
    return;
  const std::int64_t offset = fields.minute * k_minute + fields.second;
  const std::int64_t start = seconds - offset;
  const std::size_t index = slot_of(start);
  std::unique_ptr<hour_slot[]>& part = parts_[index / k_part];
  if (!part) part = std::make_unique<hour_slot[]>(mask_ < k_part ? mask_ + 1 : k_part);
  hour_slot& slot = part[index % k_part];
  if (slot.state == hour_state::empty || slot.start != start) {
    slot = hour_slot{};
    slot.start = start;
    slot.year = static_cast<std::int32_t>(fields.year);
    slot.utc_offset = static_cast<std::int32_t>(fields.utc_offset);
    slot.month = static_cast<std::uint8_t>(fields.month);
    slot.day = static_cast<std::uint8_t>(fields.day);
    slot.hour = static_cast<std::uint8_t>(fields.hour);
    slot.state = hour_state::unchecked;
    slot.seen[0] = static_cast<std::uint16_t>(offset);
  } else if (slot.state == hour_state::unchecked) {
    // A value whose hour or offset differs from the first's: no arithmetic.
    const bool same = fields.year == slot.year && fields.month == slot.month &&
                      fields.day == slot.day && fields.hour == slot.hour &&
                      fields.utc_offset == slot.utc_offset;
    if (same) {
      slot.seen[1] = static_cast<std::uint16_t>(offset);
    } else {
      slot.state = hour_state::refused;
    }
  }
  have_last_hour_ = slot.state != hour_state::refused;
  last_hour_ = start;
}

bool local_time_cache::operator()(std::int64_t seconds, broken_down_time& out) {
  if (have_last_ && seconds == last_seconds_) {
    out = last_;
    return true;
  }
  // A local hour holding seconds begins in its UTC hour or the one before.
  if (seconds <= k_limit && seconds >= -k_limit) {
    const auto hour = static_cast<std::uint64_t>(hour_number(seconds));
    for (const std::uint64_t number : {hour, hour - 1}) {
      hour_slot* const slot = existing_slot(static_cast<std::size_t>(number) & mask_);
      if (slot != nullptr && slot->state != hour_state::empty && seconds >= slot->start &&
          seconds - slot->start < k_hour && from_slot(*slot, seconds, out)) {
        have_last_ = true;
        last_seconds_ = seconds;
        last_ = out;
        have_last_hour_ = true;
        last_hour_ = slot->start;
        return true;
      }
    }
  }
  broken_down_time fields;
  if (!call(seconds, fields)) return false;
  have_last_ = true;
  last_seconds_ = seconds;
  last_ = fields;
  keep(seconds, fields);
  out = fields;
  return true;
}

}  // namespace guidedump
