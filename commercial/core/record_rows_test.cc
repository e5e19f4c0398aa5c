/*
 * Checks the text of --records byte for byte. Indexes are built as strings of 32-byte records and
 * run through write_record_rows by rows_of, which can cut them into blocks of a chosen size. Small
 * indexes are compared with lines written out by hand, and random ones with expected_row, a slow
 * printf version that shares none of the fixed-size stores of the code under test. The remaining
 * tests cover a partial last record, a failing sink and append_record_row called alone.
 */
#include "commercial/core/record_rows.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "commercial/core/exact_time.h"
#include "commercial/testing/index_testing.h"

namespace commercial {

namespace {

// memory_records takes writable bytes, so the text is copied into a vector that the caller must
// keep alive while the records are read.
std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A record whose bytes count up from first, but for the flag byte and the
// time stamp.
std::string counting_record(std::uint8_t first, std::uint8_t flag, std::uint64_t timestamp) {
  std::string bytes = make_record(flag, timestamp);
  for (std::size_t i = 0; i < 32; ++i) {
    // Offsets 1 and 16 to 23 keep the flag and the time from make_record. The sum wraps at a byte:
    // with first 0xF0, offset 24 holds 0x08.
    if (i != 1 && (i < 16 || i >= 24)) bytes[i] = static_cast<char>(first + i);
  }
  return bytes;
}

std::string rows_of(const std::string& index, std::size_t block_size = SIZE_MAX,
                    break_pass_result* kept = nullptr) {
  std::vector<std::uint8_t> bytes = bytes_of(index);
  memory_records input(bytes, block_size);
  orvane::memory_sink sink;
  break_pass_result result;
  EXPECT_EQ(write_record_rows(input, sink, result), 0);
  if (kept != nullptr) *kept = result;
  return sink.bytes();
}

TEST(RecordRows, EveryColumnOfASmallIndex) {
  const std::uint64_t t0 = 1700000000 * k_second;
  std::string header(32, '\0');
  for (std::size_t i = 0; i < 32; ++i) header[i] = static_cast<char>(0xE0 + i);
  const std::string index =
      header + counting_record(0x00, 0x01, t0) + counting_record(0x40, 0x80, t0 + 40000000) +
      counting_record(0xA0, 0xFF, t0 + 1017391366666) + counting_record(0xF0, 0x00, t0 - 40000000) +
      counting_record(0x10, 0x3C, t0 + 3600 * k_second + 1);
  // Times count from record 1, not from the header: 40000000 nanoseconds later is 0.04, and as
  // much earlier is -0.04, the unsigned difference being read as signed. In row 1 the digits pass
  // from 00 to 02, where the flag was taken out, and from 0f to 18, where the time stamp lay.
  EXPECT_EQ(rows_of(index),
            "# header\te0e1e2e3e4e5e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeff\n"
            "1\t0\t01\t0002030405060708090a0b0c0d0e0f18191a1b1c1d1e1f\n"
            "2\t0.04\t80\t4042434445464748494a4b4c4d4e4f58595a5b5c5d5e5f\n"
            "3\t1017.391366666\tff\ta0a2a3a4a5a6a7a8a9aaabacadaeafb8b9babbbcbdbebf\n"
            "4\t-0.04\t00\tf0f2f3f4f5f6f7f8f9fafbfcfdfeff08090a0b0c0d0e0f\n"
            "5\t3600.000000001\t3c\t1012131415161718191a1b1c1d1e1f28292a2b2c2d2e2f\n");
}

TEST(RecordRows, AHeaderAloneIsTheFirstLineAndNothingIsNoLine) {
  // With no record 1 in the block there is no base to read, and the loop over rows does not run.
  EXPECT_EQ(rows_of(std::string(32, '\x11')),
            "# header\t1111111111111111111111111111111111111111111111111111111111111111\n");
  EXPECT_EQ(rows_of(""), "");
}

// What the rows must say, made with printf: the time through the listing's
// own formatter, whose output --list is.
std::string expected_row(std::uint64_t n, const std::string& record, std::uint64_t base) {
  std::uint64_t time = 0;
  // The time stamp is big-endian. Each char is made unsigned first, or a byte from 0x80 up could
  // be sign-extended and set all the higher bits.
  for (std::size_t i = 0; i < 8; ++i) time = time << 8 | static_cast<std::uint8_t>(record[16 + i]);
  char line[200];
  // The subtraction wraps in 64 bits before the cast, so any two time stamps give a defined
  // offset. 200 characters are ample for a longest row of 102.
  int at = std::snprintf(line, sizeof line, "%" PRIu64 "\t%s\t%02x\t", n,
                         format_exact_seconds(static_cast<std::int64_t>(time - base)).c_str(),
                         static_cast<std::uint8_t>(record[1]));
  for (std::size_t i = 0; i < 32; ++i) {
    if (i == 1 || (i >= 16 && i < 24)) continue;
    at += std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), "%02x",
                        static_cast<std::uint8_t>(record[i]));
  }
  return std::string(line, static_cast<std::size_t>(at)) + "\n";
}

TEST(RecordRows, RandomRecordsInBlocksOfEverySizeGiveTheLinesOfTheirBytes) {
  // The seed is fixed and the generator's sequence is set by the standard, so a failure comes back
  // on every run.
  std::mt19937_64 random(25);
  std::string index(32, '\x5A');
  std::vector<std::string> records;
  const std::uint64_t base = random();
  for (int n = 1; n <= 3000; ++n) {
    std::string record(32, '\0');
    for (char& c : record) c = static_cast<char>(random());
    // Times near record 1's, far from it, on whole seconds and not.
    std::uint64_t time = random();
    // Later lines win where several apply: record 15 gets a whole number of seconds and record 105
    // a time before base. Record 1 is a multiple of none of them and keeps base.
    if (n == 1) time = base;
    if (n % 3 == 0) time = base + random() % (1000 * k_second);
    if (n % 5 == 0) time = base + (random() % 100000) * k_second;
    if (n % 7 == 0) time = base - random() % (1000 * k_second);
    for (std::size_t i = 0; i < 8; ++i) record[16 + i] = static_cast<char>(time >> (56 - 8 * i));
    records.push_back(record);
    index += record;
  }
  std::string expected = "# header\t";
  for (int i = 0; i < 32; ++i) expected += "5a";
  expected += "\n";
  for (std::size_t n = 0; n < records.size(); ++n)
    expected += expected_row(n + 1, records[n], base);
  // In blocks of 32 the header comes alone, so the base must be taken from the second block; from
  // 96 up the first block holds record 1 as well. The 3000 rows of at least 54 bytes also overrun
  // the 65536 bytes of text after which write_record_rows flushes, so lines are written in several
  // parts.
  for (const std::size_t block : {std::size_t{32}, std::size_t{96}, std::size_t{4096}, SIZE_MAX}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(rows_of(index, block), expected);
  }
}

TEST(RecordRows, APartialLastRecordMakesNoLineAndIsCounted) {
  const std::string index = make_record(0, 0) + make_record(1, 5 * k_second) + "abc";
  break_pass_result result;
  EXPECT_EQ(rows_of(index, SIZE_MAX, &result),
            "# header\t5a005a5a5a5a5a5a5a5a5a5a5a5a5a5a00000000000000005a5a5a5a5a5a5a5a\n"
            "1\t0\t01\t5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a\n");
  // The header counts as a record, though it has no numbered row.
  EXPECT_EQ(result.records, 2u);
  EXPECT_EQ(result.fragment_bytes, 3u);
}

class failing_sink final : public orvane::byte_sink {
 public:
  using byte_sink::write;
  int write(std::string_view) override { return 28; }
};

// The text is only 128 bytes, far below a block, so the error comes from the flush after the last
// record.
TEST(RecordRows, AFailedWriteIsReported) {
  std::vector<std::uint8_t> bytes = bytes_of(make_record(0, 0) + make_record(0, 0));
  memory_records input(bytes);
  failing_sink sink;
  break_pass_result result;
  EXPECT_EQ(write_record_rows(input, sink, result), -1);
  EXPECT_EQ(result.failure, marking_failure::write);
  EXPECT_EQ(result.error, 28);
}

TEST(RecordRows, AppendedRowsAreTheWrittenOnes) {
  const std::string record = counting_record(0x20, 0x02, 7 * k_second + 500);
  std::string text;
  // The vector from bytes_of is a temporary that lives until the call ends, which is long enough
  // for the span. 7 seconds and 500 nanoseconds less the base of 2 seconds gives 5.0000005.
  append_record_row(text, 41, std::span<const std::uint8_t, 32>(bytes_of(record).data(), 32),
                    2 * k_second);
  EXPECT_EQ(text, "41\t5.0000005\t02\t2022232425262728292a2b2c2d2e2f38393a3b3c3d3e3f\n");
}

}  // namespace

}  // namespace commercial
