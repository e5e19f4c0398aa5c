#include "guidedump/core/utc_time.h"

#include <cstring>

#include "guidedump/core/number_text.h"

namespace guidedump {

namespace {

// The fields of a time in UTC, by the proleptic Gregorian calendar.
struct utc_fields {
  unsigned year, month, day, hour, minute, second;
};

utc_fields utc_of(std::uint64_t seconds) {
  // Days since 1970-01-01 shifted to an era that starts on 0000-03-01, so
  // that the leap day ends each year (the civil-from-days algorithm).
  const std::uint64_t days = seconds / 86400 + 719468;
  const std::uint64_t era = days / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  const auto year = static_cast<unsigned>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  const auto in_day = static_cast<unsigned>(seconds % 86400);
  return {year, month, day, in_day / 3600, in_day / 60 % 60, in_day % 60};
}

// Two digits at a time, from the digit table.
void put_digits(char* at, unsigned value, int width) {
  for (int i = width - 2; i >= 0; i -= 2) {
    std::memcpy(at + i, number_text::k_digits.decimal + value % 100 * 2, 2);
    value /= 100;
  }
}

// Writes the 20 characters of pattern at p with the fields put in: the
// year's four digits at at[0], then two digits each for month, day, hour,
// minute and second. Returns their end.
char* put_fields(char* p, std::uint64_t seconds, const char (&pattern)[21], const int (&at)[6]) {
  const utc_fields t = utc_of(seconds);
  const unsigned values[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  std::memcpy(p, pattern, 20);
  for (int i = 0; i < 6; ++i) put_digits(p + at[i], values[i], i == 0 ? 4 : 2);
  return p + 20;
}

}  // namespace

char* put_utc_timestamp(char* p, std::uint64_t seconds) {
  return put_fields(p, seconds, "YYYY-MM-DDThh:mm:ssZ", {0, 5, 8, 11, 14, 17});
}

std::string utc_timestamp(std::uint64_t seconds) {
  char text[20];
  return {text, put_utc_timestamp(text, seconds)};
}

std::string xmltv_timestamp(std::uint64_t seconds) {
  char text[20];
  return {text, put_fields(text, seconds, "YYYYMMDDhhmmss +0000", {0, 4, 6, 8, 10, 12})};
}

}  // namespace guidedump
