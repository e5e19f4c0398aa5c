/*
 * Checks the record summary against slow, plain recounts of the same records. A test builds
 * 32-byte records, lays them behind a filler header as one run of bytes, and sends these through
 * summarise_records from memory, where the first reading and any repeats are tallied. The results
 * are then compared with counts from a set, with a median taken from sorted steps, or with text
 * written out by hand. Because the recounts work from the records and not from the indexed bytes,
 * a header that slipped into the summary would show as a difference.
 */
#include "commercial/core/record_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "commercial/testing/index_testing.h"

namespace commercial {

namespace {

using record_bytes = std::array<std::uint8_t, 32>;

// Stores the time big-endian in bytes 16 to 23, the third 64-bit column, which the summariser
// reads as the record's time. The shift runs from 56 down to 0, so 1500000000 ends in the bytes 59
// 68 2f 00.
void put_time(record_bytes& record, std::uint64_t time) {
  for (int i = 0; i < 8; ++i)
    record[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(time >> (56 - 8 * i));
}

std::vector<std::uint8_t> index_of(const std::vector<record_bytes>& records) {
  // A header that was wrongly counted would add a record and a second value to columns meant to be
  // constant, such as byte 0 of mixed_records.
  std::vector<std::uint8_t> bytes(32, 0xEE);  // record 0, left out of the summary
  for (const record_bytes& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  return bytes;
}

struct summarised {
  int status = 0;
  record_summary summary;
  break_pass_result result;
  // Starts at 1 for the reading of input itself; read_again adds one for each source it hands out.
  int passes = 1;
};

// The summary of bytes, read in blocks of block_size, read again from
// memory as often as asked unless again is false.
summarised summarise(std::vector<std::uint8_t>& bytes, bool again = true,
                     std::size_t block_size = 4096) {
  summarised out;
  memory_records input(bytes, block_size);
  // Owns the source given out last. It must outlive the lambda's return, since summarise_records
  // reads through the bare pointer; the next call replaces it, which is as long as
  // read_index_again promises a source will live.
  std::unique_ptr<memory_records> pass;
  const read_index_again read_again = [&]() -> record_source* {
    // Acts like an index that can't be read twice, such as a pipe: summarise_records then still
    // returns 0 but leaves the median unknown.
    if (!again) return nullptr;
    ++out.passes;
    pass = std::make_unique<memory_records>(bytes, block_size);
    return pass.get();
  };
  out.status = summarise_records(input, read_again, out.summary, out.result);
  return out;
}

// What a column must say, counted here with a set over the records.
column_summary counted(const std::vector<record_bytes>& records, unsigned offset, unsigned size) {
  column_summary column;
  column.offset = offset;
  column.size = size;
  std::set<std::uint64_t> values;
  std::uint64_t previous = 0;
  for (std::size_t n = 0; n < records.size(); ++n) {
    std::uint64_t value = 0;
    // Builds the big-endian value a byte at a time, so the bytes 01 02 give 0x0102. This needs no
    // byte swapping and so shares nothing with the vector lanes it checks.
    for (unsigned i = 0; i < size; ++i) value = value << 8 | records[n][offset + i];
    values.insert(value);
    if (n > 0 && value < previous) column.never_falls = false;
    previous = value;
  }
  // The summariser stops counting at one past the limit, so a larger set has to be cut to 65,537
  // to compare equal.
  column.distinct = std::min<std::uint64_t>(values.size(), k_distinct_limit + 1);
  // An empty set has no first or last element to read; minimum and maximum then keep their zeros.
  if (!values.empty()) {
    column.minimum = *values.begin();
    column.maximum = *values.rbegin();
  }
  return column;
}

void expect_columns(const record_summary& summary, const std::vector<record_bytes>& records) {
  // 32 + 16 + 8 + 4 columns. A failed ASSERT leaves this helper before the indexing below, but the
  // calling test goes on.
  ASSERT_EQ(summary.columns.size(), 60u);
  // Runs on across the four widths without a reset, so the order of the columns is checked along
  // with their contents.
  std::size_t at = 0;
  for (const unsigned size : {1u, 2u, 4u, 8u}) {
    for (unsigned offset = 0; offset < 32; offset += size, ++at) {
      SCOPED_TRACE("offset " + std::to_string(offset) + " size " + std::to_string(size));
      const column_summary expected = counted(records, offset, size);
      const column_summary& got = summary.columns[at];
      EXPECT_EQ(got.offset, expected.offset);
      EXPECT_EQ(got.size, expected.size);
      EXPECT_EQ(got.distinct, expected.distinct);
      EXPECT_EQ(got.minimum, expected.minimum);
      EXPECT_EQ(got.maximum, expected.maximum);
      EXPECT_EQ(got.never_falls, expected.never_falls);
    }
  }
}

// The lower median of the steps in whole microseconds, rounded down,
// from all of them sorted.
std::int64_t sorted_median(const std::vector<record_bytes>& records) {
  // Needs at least two records: without a step, size() - 1 would wrap round and the final index
  // would be out of range.
  std::vector<std::int64_t> steps;
  for (std::size_t n = 1; n < records.size(); ++n) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    for (int i = 0; i < 8; ++i) {
      a = a << 8 | records[n - 1][16 + static_cast<std::size_t>(i)];
      b = b << 8 | records[n][16 + static_cast<std::size_t>(i)];
    }
    const auto step = static_cast<std::int64_t>(b - a);
    // Division truncates towards zero, so negative steps are rounded away from it by hand: -500 ns
    // gives -(1499 / 1000) = -1, and -1000 ns gives -(1999 / 1000) = -1 as well.
    steps.push_back(step >= 0 ? step / 1000 : -((-step + 999) / 1000));
  }
  std::sort(steps.begin(), steps.end());
  return steps[(steps.size() - 1) / 2];
}

// Columns of every kind: constant, rising, falling once, a few values,
// random, and time stamps 40 ms apart with a jitter.
std::vector<record_bytes> mixed_records(std::size_t count, std::uint64_t seed) {
  // The generator is seeded by the caller and drawn from in a fixed order, so the same count and
  // seed give the same records.
  std::mt19937_64 random(seed);
  std::vector<record_bytes> records(count);
  for (std::size_t n = 0; n < count; ++n) {
    record_bytes& r = records[n];
    r[0] = 0x47;
    r[1] = static_cast<std::uint8_t>(n % 3 == 0 ? 1 : 0);
    r[2] = static_cast<std::uint8_t>(n >> 8);
    r[3] = static_cast<std::uint8_t>(n);
    r[4] = static_cast<std::uint8_t>(n < count / 2 ? 200 : 100);
    for (std::size_t i = 5; i < 16; ++i) r[i] = static_cast<std::uint8_t>(random() % (i * 3));
    // The jitter stays under 3 µs, so steps lie between 39,997,001 and 40,002,999 ns. That is at
    // most six values in whole microseconds, few enough for the first pass to find the median.
    put_time(r, 1000 * k_second + n * 40000000 + random() % 3000);
    for (std::size_t i = 24; i < 32; ++i) r[i] = static_cast<std::uint8_t>(random());
  }
  return records;
}

TEST(RecordSummary, EveryColumnAgreesWithACountOfTheTest) {
  std::vector<record_bytes> records = mixed_records(5000, 1);
  std::vector<std::uint8_t> bytes = index_of(records);
  // With 32-byte blocks the header arrives alone, so the summariser must remember between calls
  // that it has passed; 4096 bytes hold 128 records.
  for (const std::size_t block : {std::size_t{32}, std::size_t{4096}, SIZE_MAX}) {
    SCOPED_TRACE(block);
    summarised s = summarise(bytes, true, block);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.summary.records, 5000u);
    // One more than the summary's count, because the pass result includes the header.
    EXPECT_EQ(s.result.records, 5001u);
    expect_columns(s.summary, records);
    EXPECT_EQ(s.summary.steps.steps, 4999u);
    EXPECT_TRUE(s.summary.steps.median_known);
    EXPECT_EQ(s.summary.steps.median, sorted_median(records));
    EXPECT_EQ(s.passes, 1);
  }
}

// A 32-bit and a 64-bit column that take exactly 65,536 values, and two
// that take one more; values that come back are counted once.
TEST(RecordSummary, DistinctValuesAreCountedExactlyUpTo65536) {
  std::vector<record_bytes> records(65537 + 1000);
  for (std::size_t n = 0; n < records.size(); ++n) {
    record_bytes& r = records[n];
    // Runs through 0 to 65535, then repeats 0 to 1000, which must not be counted again.
    const std::uint64_t at_most = n < 65536 ? n : n % 65536;
    // Reaches 65536 as well, the one value too many, and then repeats 0 to 6.
    const std::uint64_t one_more = n <= 65536 ? n : n % 7;
    for (int i = 0; i < 4; ++i) {
      // Multiplying by 0x10001 copies a 16-bit value into both halves, 0x1234 becoming 0x12341234.
      // For 65536 the low 32 bits are 0x00010000, whose halves differ, so it is a new value and
      // not a repeat.
      r[8 + static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>((at_most * 0x10001) >> (24 - 8 * i));
      r[12 + static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>((one_more * 0x10001) >> (24 - 8 * i));
    }
    put_time(r, n * 1000);
    // The low byte 0xFF keeps this column from being zero, so its 65,536 values all take slots in
    // capped_set, whereas the 32-bit column at offset 8 includes the zero that is counted apart.
    for (int i = 0; i < 8; ++i)
      r[24 + static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>((at_most << 40 | 0xFF) >> (56 - 8 * i));
  }
  std::vector<std::uint8_t> bytes = index_of(records);
  summarised s = summarise(bytes);
  ASSERT_EQ(s.status, 0);
  expect_columns(s.summary, records);
  const auto column = [&](unsigned offset, unsigned size) {
    for (const column_summary& c : s.summary.columns) {
      if (c.offset == offset && c.size == size) return c;
    }
    // A column that isn't found comes back with a distinct count of 0, which fails the
    // expectations below.
    return column_summary{};
  };
  EXPECT_EQ(column(8, 4).distinct, 65536u);
  EXPECT_EQ(column(12, 4).distinct, 65537u);
  EXPECT_EQ(column(8, 8).distinct, 65537u);  // its low half takes one more
  EXPECT_EQ(column(24, 8).distinct, 65536u);
  // Every 16-bit value, and every byte value, of a counter.
  EXPECT_EQ(column(10, 2).distinct, 65536u);
  EXPECT_EQ(column(11, 1).distinct, 256u);
  const std::string text = format_record_summary(s.summary);
  // The column falls from ffffffff to 00010000 at the extra value, hence the "no".
  EXPECT_NE(text.find("\n12\t4\tmore than 65536\t00000000\tffffffff\tno\n"), std::string::npos);
  EXPECT_NE(text.find("\n8\t4\t65536\t00000000\tffffffff\tno\n"), std::string::npos);
}

// Steps of more than 65,536 values in microseconds: the median takes
// further passes, each over the records again, and is exact to the
// microsecond; without a second reading it is unknown.
TEST(RecordSummary, TheMedianOfManyStepValuesIsFoundByFurtherPasses) {
  for (const std::uint64_t seed : {2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937_64 random(seed);
    std::vector<record_bytes> records(100001);
    std::uint64_t time = 5 * k_second;
    for (std::size_t n = 0; n < records.size(); ++n) {
      put_time(records[n], time);
      // Steps from -1 s to 1000 s, mostly below 0.3 s, to the nanosecond.
      const std::uint64_t r = random();
      // With seed 2 and the second taken off below, the range is about 1.3 million microseconds
      // wide. The first further pass then uses buckets of 32 µs, and the next one settles the
      // single microsecond.
      time += seed == 2 ? r % 300000000
                        : (r % 10 == 0 ? r % (100000 * k_second) : r % (100 * k_second));
      if (r % 13 == 0) time -= k_second;
    }
    std::vector<std::uint8_t> bytes = index_of(records);
    summarised s = summarise(bytes);
    ASSERT_EQ(s.status, 0);
    EXPECT_TRUE(s.summary.steps.median_known);
    EXPECT_EQ(s.summary.steps.median, sorted_median(records));
    // Guards the data too: with 65,536 step values or fewer the first pass would suffice and the
    // bucket search would go untested.
    EXPECT_GT(s.passes, 1);
    // The first pass plus at most four more, as each further pass settles 16 bits of a range that
    // fits in 64.
    EXPECT_LE(s.passes, 5);
    summarised once = summarise(bytes, false);
    EXPECT_FALSE(once.summary.steps.median_known);
    // The median is the last cell of the text, so the tail from the last tab holds it alone.
    EXPECT_EQ(
        format_record_summary(once.summary).substr(format_record_summary(once.summary).rfind('\t')),
        "\tunknown\n");
  }
}

TEST(RecordSummary, TheMedianIsTheLowerOfTwoAndRoundsDown) {
  std::vector<record_bytes> records(5);
  // Steps 1.5 µs, -0.5 µs, 2.9995 ms, 7 µs: in microseconds 1, -1, 2999, 7.
  const std::uint64_t times[] = {1000000, 1001500, 1001000, 4000500, 4007500};
  for (std::size_t n = 0; n < 5; ++n) put_time(records[n], times[n]);
  std::vector<std::uint8_t> bytes = index_of(records);
  summarised s = summarise(bytes);
  // Sorted, the steps are -1, 1, 7 and 2999; rank (4 - 1) / 2 = 1 picks 1, where the upper median
  // would be 7.
  EXPECT_EQ(s.summary.steps.median, 1);
  // The extremes stay in nanoseconds, without the rounding applied to the median.
  EXPECT_EQ(s.summary.steps.minimum, -500);
  EXPECT_EQ(s.summary.steps.maximum, 2999500);
  const std::string text = format_record_summary(s.summary);
  EXPECT_EQ(text.substr(text.find("\nrecords")),
            "\nrecords\tsteps\tminimum\tmaximum\tmedian\n5\t4\t-0.0000005\t0.0029995\t0.000001\n");
}

TEST(RecordSummary, WholeTextOfTwoRecords) {
  std::vector<record_bytes> records(2);
  for (std::size_t i = 0; i < 32; ++i) {
    records[0][i] = static_cast<std::uint8_t>(i);
    // Odd bytes drop to 0 in the second record, so outside the time their rows show two values and
    // a fall, while even bytes stay constant.
    records[1][i] = static_cast<std::uint8_t>(i % 2 == 0 ? i : 0);
  }
  // The times go in last because they overwrite bytes 16 to 23 of the pattern above.
  put_time(records[0], 0);
  put_time(records[1], 1500000000);
  std::vector<std::uint8_t> bytes = index_of(records);
  const std::string text = format_record_summary(summarise(bytes).summary);
  std::string expected = "offset\tsize\tdistinct\tminimum\tmaximum\tnever falls\n";
  const char* const byte_rows[] = {
      "0\t1\t1\t00\t00\tyes",  "1\t1\t2\t00\t01\tno",   "2\t1\t1\t02\t02\tyes",
      "3\t1\t2\t00\t03\tno",   "4\t1\t1\t04\t04\tyes",  "5\t1\t2\t00\t05\tno",
      "6\t1\t1\t06\t06\tyes",  "7\t1\t2\t00\t07\tno",   "8\t1\t1\t08\t08\tyes",
      "9\t1\t2\t00\t09\tno",   "10\t1\t1\t0a\t0a\tyes", "11\t1\t2\t00\t0b\tno",
      "12\t1\t1\t0c\t0c\tyes", "13\t1\t2\t00\t0d\tno",  "14\t1\t1\t0e\t0e\tyes",
      "15\t1\t2\t00\t0f\tno",  "16\t1\t1\t00\t00\tyes", "17\t1\t1\t00\t00\tyes",
      "18\t1\t1\t00\t00\tyes", "19\t1\t1\t00\t00\tyes", "20\t1\t2\t00\t59\tyes",
      "21\t1\t2\t00\t68\tyes", "22\t1\t2\t00\t2f\tyes", "23\t1\t1\t00\t00\tyes",
      "24\t1\t1\t18\t18\tyes", "25\t1\t2\t00\t19\tno",  "26\t1\t1\t1a\t1a\tyes",
      "27\t1\t2\t00\t1b\tno",  "28\t1\t1\t1c\t1c\tyes", "29\t1\t2\t00\t1d\tno",
      "30\t1\t1\t1e\t1e\tyes", "31\t1\t2\t00\t1f\tno"};
  for (const char* row : byte_rows) expected += std::string(row) + "\n";
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_NE(text.find("\n16\t8\t2\t0000000000000000\t0000000059682f00\tyes\n"), std::string::npos);
  EXPECT_NE(text.find("\n0\t2\t2\t0000\t0001\tno\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.find("\n\n")),
            "\n\nrecords\tsteps\tminimum\tmaximum\tmedian\n2\t1\t1.5\t1.5\t1.5\n");
}

TEST(RecordSummary, WithoutRecordsTheColumnsAreDashes) {
  // No bytes at all, a header alone, and a header followed by a fragment of 8 bytes; none of them
  // holds a record to summarise.
  for (const std::size_t size : {std::size_t{0}, std::size_t{32}, std::size_t{40}}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> bytes(size, 0x33);
    summarised s = summarise(bytes);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.result.fragment_bytes, size % 32);
    const std::string text = format_record_summary(s.summary);
    const std::string first_rows =
        "offset\tsize\tdistinct\tminimum\tmaximum\tnever falls\n0\t1\t0\t-\t-\t-\n";
    EXPECT_EQ(text.substr(0, first_rows.size()), first_rows);
    EXPECT_EQ(text.substr(text.find("\n\n")),
              "\n\nrecords\tsteps\tminimum\tmaximum\tmedian\n0\t0\t-\t-\t-\n");
  }
}

}  // namespace

}  // namespace commercial
