#include "guidedump/core/local_time_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "guidedump/cli/system_local_time.h"
#include "tests/support/client_program.h"

namespace guidedump {

namespace {

// Runs the test in the time zone zone, and puts TZ back as it was after it.
class LocalTimeCache : public ::testing::Test {
 protected:
  void TearDown() override {
    if (had_zone_) {
      setenv("TZ", saved_zone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  void use_zone(const char* zone) {
    if (!saved_) {
      const char* old = std::getenv("TZ");
      had_zone_ = old != nullptr;
      if (had_zone_) saved_zone_ = old;
      saved_ = true;
    }
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  bool saved_ = false;
  bool had_zone_ = false;
  std::string saved_zone_;
};

std::string fields_text(bool converted, const broken_down_time& t) {
  if (!converted) return "not converted";
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) +
         " " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
         std::to_string(t.second) + " " + std::to_string(t.utc_offset);
}

// Every second within an hour and a bit of center, ascending; then every
// seventh, descending; then stepping to and fro between two hours: each
// value as the cache gives it and as a direct call gives it.
std::vector<std::int64_t> times_around(std::int64_t center) {
  std::vector<std::int64_t> times;
  for (std::int64_t t = center - 3700; t <= center + 3700; ++t) times.push_back(t);
  for (std::int64_t t = center + 3700; t >= center - 3700; t -= 7) times.push_back(t);
  for (std::int64_t t = center - 3700; t <= center + 3700; t += 11) {
    times.push_back(t);
    times.push_back(t + 5000);
  }
  return times;
}

void expect_same_as_direct_calls(std::int64_t center, bool zone_fixed = false) {
  local_time_cache cache(system_local_time, zone_fixed);
  for (const std::int64_t t : times_around(center)) {
    broken_down_time cached;
    broken_down_time direct;
    const bool cached_ok = cache(t, cached);
    const bool direct_ok = system_local_time(t, direct);
    ASSERT_EQ(fields_text(cached_ok, cached), fields_text(direct_ok, direct)) << "at " << t;
  }
}

struct zone_case {
  const char* zone;
  std::int64_t center;
  const char* what;
};

TEST_F(LocalTimeCache, GivesTheFieldsOfADirectCallAroundEachCase) {
  const zone_case cases[] = {
      {"UTC", 0, "the epoch"},
      {"UTC", 1262304000, "2010-01-01"},
      {"UTC", 2147483648, "2038-01-19T03:14:08Z"},
      {"UTC", 4102444800, "2100-01-01"},
      {"UTC", 4294967295, "the last 32-bit time"},
      {"America/New_York", 1615705200, "spring forward, 2021-03-14 02:00 EST"},
      {"America/New_York", 1636264800, "fall back, the repeated hour of 2021-11-07"},
      {"America/New_York", 1262304000, "winter"},
      {"America/New_York", 2147483648, "2038-01-19T03:14:08Z"},
      {"America/New_York", 4105150800, "2100-02-01"},
      {"America/New_York", 4294967295, "the last 32-bit time"},
      {"Asia/Kolkata", 1262304000, "a :30 offset"},
      {"Asia/Kolkata", 1262305800, "a :30 offset, on its hour"},
      {"Australia/Lord_Howe", 1633188600, "a 30-minute step forward"},
      {"Australia/Lord_Howe", 1648911600, "a 30-minute step back"},
      {"Europe/Berlin", 4294967295, "the last 32-bit time"},
  };
  for (const zone_case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + ", " + c.what);
    use_zone(c.zone);
    expect_same_as_direct_calls(c.center);
  }
}

// An hour seen again costs nothing once its ends are checked; the hour of a
// change of offset gets a call for every value.
TEST_F(LocalTimeCache, CallsTheFunctionOncePerHourWhereTheOffsetHolds) {
  struct count_case {
    const char* zone;
    std::int64_t hour_start;
    std::uint64_t calls;
  };
  const count_case cases[] = {
      {"UTC", 1262304000, 3},
      {"Asia/Kolkata", 1262305800, 3},
      {"America/New_York", 1262322000, 3},
      // 2021-03-14 01:00 EST, the last whole hour before 03:00 EDT.
      {"America/New_York", 1615701600, 3},
      // 2021-10-03 01:30 LHST: its hour ends whole at 02:00 (three calls);
      // then 02:30 LHDT names an hour begun at 02:00 LHDT, which is 01:30
      // LHST: its check fails, and each of its 1800 values gets a call.
      {"Australia/Lord_Howe", 1633186800, 1804},
  };
  for (const count_case& c : cases) {
    SCOPED_TRACE(c.zone);
    use_zone(c.zone);
    local_time_cache cache(system_local_time);
    broken_down_time fields;
    for (std::int64_t t = c.hour_start; t < c.hour_start + 3600; ++t) ASSERT_TRUE(cache(t, fields));
    EXPECT_EQ(cache.calls(), c.calls);
  }
}

// With the table of a fixed zone, the fields are still those of a direct
// call around each change of offset.
TEST_F(LocalTimeCache, TableGivesTheFieldsOfADirectCallAroundChanges) {
  const zone_case cases[] = {
      {"UTC", 1262304000, "2010-01-01"},
      {"UTC", 4294967295, "the last 32-bit time"},
      {"America/New_York", 1615705200, "spring forward"},
      {"America/New_York", 1636264800, "fall back"},
      {"Asia/Kolkata", 1262304000, "a :30 offset"},
      {"Australia/Lord_Howe", 1633188600, "a 30-minute step forward"},
      {"Australia/Lord_Howe", 1648911600, "a 30-minute step back"},
  };
  for (const zone_case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + ", " + c.what);
    use_zone(c.zone);
    expect_same_as_direct_calls(c.center, true);
  }
}

// Values that alternate between two hours, i steps of step seconds into each.
std::vector<std::int64_t> alternating(std::int64_t a, std::int64_t b, int steps, int step) {
  std::vector<std::int64_t> times;
  for (int i = 0; i < steps; ++i) {
    times.push_back(a + i * step);
    times.push_back(b + i * step);
  }
  return times;
}

// Hours seen in turn keep their place in the table: each costs a call for
// each of its first two values and two for its ends at the third, and
// nothing after; two hours that share a slot cost a call per value; an
// hour whose offset changes costs a call per value and leaves its
// neighbour as it was. The fields are always those of a direct call.
TEST_F(LocalTimeCache, TableKeepsHoursThatValuesGoToAndFroBetween) {
  struct sequence_case {
    const char* zone;
    std::vector<std::int64_t> times;
    std::uint64_t calls;
    const char* what;
  };
  const std::int64_t hour = 3600;
  const std::int64_t slots = static_cast<std::int64_t>(local_time_cache::k_slots);
  const sequence_case cases[] = {
      {"UTC", alternating(1262304000, 1262304000 + 5 * hour, 30, 60), 8, "five hours apart"},
      {"UTC", alternating(1262304000 + 7 * hour, 1262304000, 30, 61), 8, "the later one first"},
      {"Asia/Kolkata", alternating(1262305800, 1262305800 + 20 * hour, 30, 60), 8, "a :30 offset"},
      {"America/New_York", alternating(1262322000, 1262322000 + 24 * hour, 30, 60), 8,
       "a day apart"},
      // 01:00 EDT and 01:00 EST of 2021-11-07: one local name, two offsets.
      {"America/New_York", alternating(1636261200, 1636264800, 30, 100), 8,
       "the two hours named 01:00 on the day the clocks go back"},
      {"UTC", alternating(1262304000, 1262304000 + slots * hour, 10, 1), 20,
       "two hours in one slot"},
      // 01:30 LHST and on, a whole hour, beside 02:30 LHDT and on, in an hour
      // begun at 02:00 LHDT, which is 01:30 LHST: its ends differ.
      {"Australia/Lord_Howe", alternating(1633186800, 1633188600, 100, 7), 4 + 101,
       "an offset change in the neighbour of a kept hour"},
  };
  for (const sequence_case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + ", " + c.what);
    use_zone(c.zone);
    local_time_cache cache(system_local_time, true);
    for (const std::int64_t t : c.times) {
      broken_down_time cached;
      broken_down_time direct;
      const bool cached_ok = cache(t, cached);
      const bool direct_ok = system_local_time(t, direct);
      ASSERT_EQ(fields_text(cached_ok, cached), fields_text(direct_ok, direct)) << "at " << t;
    }
    EXPECT_EQ(cache.calls(), c.calls);
  }
}

// A zone that counts leap seconds: the fields of every value are the
// function's own, a leap second included, with a call for each value.
TEST_F(LocalTimeCache, ZoneWithLeapSecondsGetsACallPerValue) {
  if (!std::filesystem::exists("/usr/share/zoneinfo/right/UTC")) {
    if (client_programs_required()) FAIL() << "right/UTC is missing: install tzdata-legacy";
    GTEST_SKIP() << "right/UTC is missing: install the Debian package tzdata-legacy";
  }
  const zone_case cases[] = {
      {"right/UTC", 78796800, "the first leap second, 1972-06-30"},
      {"right/UTC", 1483228826, "the leap second of 2016-12-31"},
      {"right/Europe/Berlin", 1483228826, "the leap second of 2016-12-31"},
      {"right/UTC", 4294967295, "the last 32-bit time"},
  };
  for (const zone_case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + ", " + c.what);
    use_zone(c.zone);
    expect_same_as_direct_calls(c.center);
  }
  use_zone("right/UTC");
  local_time_cache cache(system_local_time);
  broken_down_time fields;
  bool saw_leap_second = false;
  for (std::int64_t t = 1483228826 - 1800; t < 1483228826 + 1800; ++t) {
    ASSERT_TRUE(cache(t, fields));
    saw_leap_second = saw_leap_second || fields.second == 60;
  }
  EXPECT_TRUE(saw_leap_second);
  EXPECT_EQ(cache.calls(), 3600u);
}

}  // namespace

}  // namespace guidedump
