/*
 * Checks the summary of an index, the wrapping offsets and the search for the nearest record on
 * small indexes built from lists of time stamps. index_of turns such a list into bytes and span_of
 * lends them to the functions under test, so the string must outlive the call. Expected offsets
 * count from record 1, which is why the first time stamp of a list has no influence.
 */
#include "commercial/core/index_summary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "commercial/testing/index_testing.h"

namespace commercial {

namespace {

// Records of the given time stamps, then extra bytes of a partial record.
std::string index_of(const std::vector<std::uint64_t>& timestamps, std::size_t extra = 0) {
  std::string bytes;
  for (const std::uint64_t timestamp : timestamps) bytes += make_record(0, timestamp);
  return bytes + std::string(extra, '\x11');
}

std::span<const std::uint8_t> span_of(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// A fall is judged against the record just before, not against the highest time so far. With
// offsets 0, 4, 3, 1 the falls are at records 3 and 4, and first_fall keeps 3; the length is the
// last offset, 1, though 4 came earlier.
TEST(IndexSummary, CountsRecordsLengthAndTheFirstFall) {
  struct test_case {
    const char* what;
    std::vector<std::uint64_t> timestamps;
    std::size_t extra;
    std::uint64_t records;
    std::int64_t length;
    std::uint64_t first_fall;
  };
  const std::uint64_t t = 1'000 * k_second;
  const test_case cases[] = {
      {"empty", {}, 0, 0, 0, 0},
      {"a partial record alone", {}, 7, 0, 0, 0},
      {"record 0 alone", {t}, 0, 1, 0, 0},
      {"record 1 sets the base", {5, t}, 0, 2, 0, 0},
      {"rising, equal times kept", {0, t, t + 2, t + 2, t + 9}, 31, 5, 9, 0},
      {"record 0's time counts for nothing", {t * 9, t, t + 5}, 0, 3, 5, 0},
      {"a fall at record 3", {0, t, t + 4, t + 3, t + 8}, 0, 5, 8, 3},
      {"below record 1 at record 2", {0, t, t - 1}, 0, 3, -1, 2},
      {"only the first fall", {0, t, t + 4, t + 3, t + 1}, 0, 5, 1, 3},
  };
  for (const test_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = index_of(c.timestamps, c.extra);
    const index_summary summary = summarise_index(span_of(bytes));
    EXPECT_EQ(summary.records, c.records);
    EXPECT_EQ(summary.fragment_bytes, c.extra);
    EXPECT_EQ(summary.length, c.length);
    EXPECT_EQ(summary.first_fall, c.first_fall);
  }
}

TEST(IndexSummary, OffsetsWrapAsThePassTakesThem) {
  // Record 1 lies two below 2^64, so the unsigned difference 3 - (2^64 - 2) wraps to 5.
  const std::string bytes = index_of({0, UINT64_MAX - 1, 3});
  EXPECT_EQ(record_offset_of(span_of(bytes), 2), 5);
  EXPECT_EQ(record_offset_of(span_of(bytes), 1), 0);
}

TEST(IndexSummary, NearestRecordSnapsToTheClosestTime) {
  // Offsets of records 1 to 6: 0, 10, 20, 20, 20, 40.
  const std::uint64_t t = 7 * k_second;
  const std::string bytes = index_of({99, t, t + 10, t + 20, t + 20, t + 20, t + 40});
  struct test_case {
    std::int64_t offset;
    std::uint64_t record;
  };
  // Ties go to the earlier record: 5 lies as near to 0 as to 10 and gives record 1. 30 lies midway
  // between 20 and 40 and gives record 3, the first of the three at 20, while 31 is nearer to 40.
  // Offsets beyond either end settle on the first or last time.
  const test_case cases[] = {
      {-50, 1}, {0, 1},  {4, 1},  {5, 1},  {6, 2},  {10, 2}, {15, 2},
      {16, 3},  {20, 3}, {29, 3}, {30, 3}, {31, 6}, {40, 6}, {99, 6},
  };
  for (const test_case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(nearest_record(span_of(bytes), c.offset), c.record);
  }
}

TEST(IndexSummary, NearestRecordWithoutRecordOneIsZero) {
  EXPECT_EQ(nearest_record(span_of(index_of({})), 5), 0u);
  EXPECT_EQ(nearest_record(span_of(index_of({4})), 5), 0u);
  EXPECT_EQ(nearest_record(span_of(index_of({4, 9})), 5), 1u);
}

}  // namespace

}  // namespace commercial
