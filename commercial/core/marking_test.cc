#include "commercial/core/marking.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "commercial/testing/index_testing.h"
#include "commercial/testing/scratch_file_testing.h"

namespace commercial {

namespace {

// Runs the pass from a file of input bytes to a stream output; returns what
// the output received.
std::string marked(const std::string& input, const marking_options& options, marking_result* result_out = nullptr,
                   std::size_t block_size = k_index_block_size) {
  orvane::unique_fd in = file_with(input);
  orvane::unique_fd out = file_with("");
  index_input records_in(in.get(), 0, block_size);
  index_output records_out = index_output::stream(out.get());
  marking_result result;
  EXPECT_EQ(mark_commercials(records_in, records_out, options, result), 0);
  if (result_out != nullptr) *result_out = result;
  return contents(out.get());
}

// One record through the pass's own step, the window prepared each time.
bool mark(index_record& record, marking_state& state, const marking_options& options) {
  return mark_index_record(record, state, prepare_window(options));
}

marking_options window(std::uint32_t start, std::uint32_t end, bool add = true, std::uint32_t mask = 1) {
  marking_options options;
  options.start = start;
  options.end = end;
  options.add = add;
  options.mask = mask;
  return options;
}

TEST(SecondsBetween, WholeSecondsFollowTheNearestDoubleToOneNanosecond) {
  EXPECT_EQ(seconds_between(15 * k_second, 0), 15.000000000000002);
  EXPECT_EQ(seconds_between(14 * k_second, 0), 14.0);
  EXPECT_EQ(seconds_between(3600 * k_second, 0), 3600.0);
  EXPECT_EQ(seconds_between(0, 0), 0.0);
  EXPECT_EQ(seconds_between(1, 0), 1e-9);
}

TEST(SecondsBetween, DifferenceIsModularAndSigned) {
  EXPECT_EQ(seconds_between(0, k_second), -1.0);
  EXPECT_LT(seconds_between(5, 6), 0.0);
  EXPECT_EQ(seconds_between(3, 0xFFFFFFFFFFFFFFFFull), 4e-9);  // wraps: 3 - (2^64 - 1) = 4
  EXPECT_EQ(seconds_between(0x8000000000000000ull, 0), -std::ldexp(1e-9, 63));  // -2^63, exactly scaled
}

TEST(SecondsBetween, UpToTwoToThe53IsOneDoubleMultiplication) {
  std::mt19937_64 random(7);
  const std::int64_t limit = std::int64_t{1} << 53;
  std::vector<std::int64_t> diffs = {limit, -limit, limit - 1, 1 - limit, 999999999, 1000000001};
  for (int i = 0; i < 20000; ++i) diffs.push_back(static_cast<std::int64_t>(random() % (2 * static_cast<std::uint64_t>(limit) + 1)) - limit);
  for (const std::int64_t d : diffs) {
    SCOPED_TRACE(d);
    ASSERT_EQ(seconds_between(static_cast<std::uint64_t>(d), 0), static_cast<double>(d) * 1e-9);
  }
}

TEST(SecondsBetween, BeyondTwoToThe53TheExactProductIsRoundedOnce) {
  std::mt19937_64 random(11);
  std::vector<std::uint64_t> magnitudes = {(std::uint64_t{1} << 53) + 1, (std::uint64_t{1} << 53) + 3,
                                           0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull,
                                           0x20000000000001ull, 0x3FFFFFFFFFFFFFFFull};
  for (int i = 0; i < 100000; ++i) {
    const int bits = 54 + static_cast<int>(random() % 10);  // 2^53 < m < 2^63
    magnitudes.push_back((random() >> (64 - bits)) | std::uint64_t{1} << (bits - 1));
  }
  for (const std::uint64_t m : magnitudes) {
    SCOPED_TRACE(m);
    const double down = seconds_between(0, m);  // 0 - m: the difference -m
    ASSERT_TRUE(is_correctly_rounded(m, -down)) << down;
    if (m < 0x8000000000000000ull) {
      ASSERT_EQ(seconds_between(m, 0), -down);
    }
  }
}

TEST(SecondsBetween, MonotoneAcrossTheSwitchToExactRounding) {
  const std::uint64_t limit = std::uint64_t{1} << 53;
  double previous = seconds_between(limit - 64, 0);
  for (std::uint64_t d = limit - 63; d < limit + 64; ++d) {
    const double now = seconds_between(d, 0);
    ASSERT_GE(now, previous) << d;
    previous = now;
  }
}

// The prepared window holds exactly the differences whose seconds lie in
// [start, end]: checked at its edges and at random differences.
TEST(PrepareWindow, HoldsExactlyTheDifferencesWhoseSecondsLieInTheWindow) {
  std::mt19937_64 random(13);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> windows = {
      {0, 0}, {0, 0xFFFFFFFFu}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {15, 15}, {600, 1200}, {3600, 3600}, {20, 10}, {1, 0}};
  for (std::uint32_t n = 0; n < 128; ++n) windows.emplace_back(n, n);
  for (int i = 0; i < 300; ++i) {
    windows.emplace_back(static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random()));
    const auto s = static_cast<std::uint32_t>(random() % 100000);
    windows.emplace_back(s, s + static_cast<std::uint32_t>(random() % 1000));
  }
  auto inside = [](std::int64_t d, std::uint32_t start, std::uint32_t end) {
    const double seconds = seconds_between(static_cast<std::uint64_t>(d), 0);
    return seconds >= static_cast<double>(start) && seconds <= static_cast<double>(end);
  };
  for (const auto& [start, end] : windows) {
    SCOPED_TRACE(std::to_string(start) + ".." + std::to_string(end));
    marking_options options;
    options.start = start;
    options.end = end;
    const marking_window w = prepare_window(options);
    EXPECT_TRUE(w.empty || start <= end);
    if (!w.empty) {
      EXPECT_TRUE(inside(w.first, start, end));
      EXPECT_TRUE(inside(w.last, start, end));
      EXPECT_FALSE(inside(w.first - 1, start, end));
      if (w.last < std::numeric_limits<std::int64_t>::max()) {
        EXPECT_FALSE(inside(w.last + 1, start, end));
      }
    }
    std::vector<std::int64_t> probes = {0, 1, -1, std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max(),
                                        static_cast<std::int64_t>(start) * 1000000000,
                                        static_cast<std::int64_t>(end) * 1000000000};
    for (int k = -3; k <= 3; ++k) {
      probes.push_back(w.first + k);
      probes.push_back(w.last + k);
    }
    for (int k = 0; k < 200; ++k) {
      probes.push_back(static_cast<std::int64_t>(random()));
      probes.push_back(static_cast<std::int64_t>(random() % 10000000000000000000ull >> (random() % 64)));
    }
    for (const std::int64_t d : probes) {
      ASSERT_EQ(in_window(w, d), inside(d, start, end)) << d;
    }
  }
}

// No whole number of nanoseconds gives exactly 15.0 s: 15e9 ns gives
// 15.000000000000002, 15e9 - 1 ns gives less than 15.
TEST(PrepareWindow, SomeOneSecondWindowsHoldNoDifferenceAtAll) {
  marking_options fifteen;
  fifteen.start = 15;
  fifteen.end = 15;
  EXPECT_TRUE(prepare_window(fifteen).empty);
  marking_options fourteen;
  fourteen.start = 14;
  fourteen.end = 14;
  const marking_window w = prepare_window(fourteen);
  EXPECT_FALSE(w.empty);
  EXPECT_EQ(w.first, 14000000000);
  EXPECT_EQ(w.last, 14000000000);
}

// Record 0, then record 1 at base time t0, then a record N seconds later.
TEST(MarkIndexRecord, WindowEndingAtNFollowsTheRoundingOfNSeconds) {
  const std::uint64_t t0 = 123456789;
  for (std::uint32_t n = 0; n < 128; ++n) {
    SCOPED_TRACE(n);
    const bool inside = n <= 14 || (n >= 16 && n <= 28) || (n >= 32 && n <= 57) || (n >= 64 && n <= 114);
    marking_state state;
    index_record record0;
    index_record record1;
    record1.timestamp = t0;
    index_record later;
    later.timestamp = t0 + n * k_second;
    const marking_options ends_at_n = window(0, n);
    mark(record0, state, ends_at_n);
    mark(record1, state, ends_at_n);
    EXPECT_EQ(mark(later, state, ends_at_n), inside);
    EXPECT_EQ(later.flag_byte, inside ? 1 : 0);

    marking_state from_n;
    index_record again = later;
    again.flag_byte = 0;
    index_record first = record1;
    first.flag_byte = 0;
    const marking_options starts_at_n = window(n, 0xFFFFFFFFu);
    mark(record0, from_n, starts_at_n);
    mark(first, from_n, starts_at_n);
    EXPECT_TRUE(mark(again, from_n, starts_at_n));
  }
}

struct record_case {
  const char* name;
  marking_options options;
  std::uint8_t flag_before;
  std::uint64_t offset_ns;  // after record 1, modulo 2^64
  std::uint8_t flag_after;
};

TEST(MarkIndexRecord, FlagByteFollowsModeMaskAndWindow) {
  const record_case cases[] = {
      {"add inside", window(10, 20), 0x00, 15 * k_second, 0x01},
      {"add at start", window(10, 20), 0x00, 10 * k_second, 0x01},
      {"add at end", window(10, 20), 0x00, 20 * k_second, 0x01},
      {"add just before start", window(10, 20), 0x00, 10 * k_second - 1, 0x00},
      {"add just after end", window(10, 20), 0x00, 20 * k_second + 1, 0x00},
      {"add keeps other bits", window(10, 20), 0xF0, 15 * k_second, 0xF1},
      {"add already set", window(10, 20), 0x01, 15 * k_second, 0x01},
      {"remove clears mask bit only", window(10, 20, false), 0xFF, 15 * k_second, 0xFE},
      {"remove outside", window(10, 20, false), 0xFF, 25 * k_second, 0xFF},
      {"mask 0x101 acts as 0x01", window(0, 100, true, 0x101), 0x00, 1, 0x01},
      {"mask 0 adds nothing", window(0, 100, true, 0), 0x00, 1, 0x00},
      {"mask 0 removes nothing", window(0, 100, false, 0), 0xFF, 1, 0xFF},
      {"mask 0xF0 removes high nibble", window(0, 100, false, 0xF0), 0xFF, 1, 0x0F},
      {"negative time outside window from 0", window(0, 0xFFFFFFFFu), 0x00, 0 - std::uint64_t{1}, 0x00},
      {"window 0..0 holds equal time", window(0, 0), 0x00, 0, 0x01},
      {"window 0..0 not 1 ns later", window(0, 0), 0x00, 1, 0x00},
      {"start above end", window(20, 10), 0x00, 15 * k_second, 0x00},
      {"last second of the widest window", window(0, 0xFFFFFFFFu), 0x00, 4294967295 * k_second - 300, 0x01},
      // 4294967295 s exactly gives 4294967295.0000005 s: the product is
      // rounded once, beyond 2^53 ns too, and lands above the end.
      {"whole last second rounds above the end", window(0, 0xFFFFFFFFu), 0x00, 4294967295 * k_second, 0x00},
      {"beyond the widest window", window(0, 0xFFFFFFFFu), 0x00, 4294967296 * k_second, 0x00},
  };
  for (const record_case& c : cases) {
    SCOPED_TRACE(c.name);
    marking_state state;
    index_record record0;
    index_record record1;
    record1.timestamp = 1000;
    record1.flag_byte = c.flag_before;
    index_record later;
    later.timestamp = 1000 + c.offset_ns;
    later.flag_byte = c.flag_before;
    const marking_options options = c.options;
    EXPECT_FALSE(mark(record0, state, options));
    mark(record1, state, options);
    EXPECT_EQ(mark(later, state, options), c.flag_after != c.flag_before);
    EXPECT_EQ(later.flag_byte, c.flag_after);
  }
}

TEST(MarkIndexRecord, RecordZeroIsNeverTestedAndRecordOneIsTheBase) {
  marking_state state;
  const marking_options everything = window(0, 0xFFFFFFFFu);
  index_record record0;
  record0.timestamp = 5;
  EXPECT_FALSE(mark(record0, state, everything));
  EXPECT_EQ(record0.flag_byte, 0u);
  index_record record1;
  record1.timestamp = 999;
  EXPECT_TRUE(mark(record1, state, everything));
  EXPECT_EQ(state.base_time, 999u);
  index_record record2;
  record2.timestamp = 998;  // before record 1, though after record 0
  EXPECT_FALSE(mark(record2, state, everything));
  EXPECT_EQ(state.record_number, 3u);

  marking_state from_one;
  index_record zero;
  index_record one;
  mark(zero, from_one, window(1, 10));
  EXPECT_FALSE(mark(one, from_one, window(1, 10)));
}

TEST(MarkCommercials, EmptyInputGivesEmptyOutput) {
  marking_result result;
  EXPECT_EQ(marked("", window(0, 10), &result), "");
  EXPECT_EQ(result.records, 0u);
  EXPECT_EQ(result.fragment_bytes, 0u);
}

TEST(MarkCommercials, OnlyRecordZeroIsCopiedUnchanged) {
  const std::string input = make_record(0x00, 0);
  EXPECT_EQ(marked(input, window(0, 0xFFFFFFFFu)), input);
}

TEST(MarkCommercials, MarksWindowAndCopiesEveryOtherByte) {
  std::string input;
  std::string expected;
  for (std::uint64_t i = 0; i < 40; ++i) {
    const auto fill = static_cast<std::uint8_t>(0x80 + i);
    const std::uint64_t time = 5000 + (i == 0 ? 0 : (i - 1) * k_second);
    input += make_record(0x40, time, fill);
    const bool inside = i >= 1 && i - 1 >= 10 && i - 1 <= 20;
    expected += make_record(inside ? 0x41 : 0x40, time, fill);
  }
  marking_result result;
  for (const std::size_t block : {std::size_t{32}, std::size_t{64}, std::size_t{96}, k_index_block_size}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(marked(input, window(10, 20), &result, block), expected);
    EXPECT_EQ(result.records, 40u);
  }
}

TEST(MarkCommercials, TrailingFragmentIsCopiedExactlyAfterTheRecords) {
  const std::string records = make_record(0, 0) + make_record(0, 0) + make_record(0, k_second);
  const std::string expected = make_record(0, 0) + make_record(1, 0) + make_record(1, k_second);
  const std::string tail = make_record(0, 0, 0xC3);
  for (std::size_t length = 1; length < 32; ++length) {
    SCOPED_TRACE(length);
    marking_result result;
    EXPECT_EQ(marked(records + tail.substr(0, length), window(0, 5), &result, 64),
              expected + tail.substr(0, length));
    EXPECT_EQ(result.records, 3u);
    EXPECT_EQ(result.fragment_bytes, length);
    EXPECT_EQ(result.failure, marking_failure::none);
  }
}

TEST(MarkCommercials, InPlaceRewritesOnlyTheRecordsThatChanged) {
  std::string input;
  for (std::uint64_t i = 0; i < 12; ++i) input += make_record(i % 3 == 0 ? 1 : 0, i * k_second);
  // The output is a separate file full of a sentinel, so whatever the pass
  // writes there shows, and what it leaves alone keeps the sentinel.
  const std::string sentinel(input.size() + 7, '\x77');
  std::string expected = sentinel;
  for (const std::uint64_t i : {4u, 5u, 7u, 8u}) expected.replace(i * 32, 32, make_record(1, i * k_second));
  for (const std::size_t block : {std::size_t{32}, std::size_t{64}, std::size_t{96}, k_index_block_size}) {
    SCOPED_TRACE(block);
    orvane::unique_fd in = file_with(input + "abc");
    orvane::unique_fd out = file_with(sentinel);
    index_input records_in(in.get(), 0, block);
    index_output records_out = index_output::in_place(out.get());
    marking_result result;
    ASSERT_EQ(mark_commercials(records_in, records_out, window(2, 8), result), 0);
    EXPECT_EQ(result.fragment_bytes, 3u);
    EXPECT_EQ(contents(out.get()), expected);
  }
}

TEST(MarkCommercials, InPlaceWritesAtTheOffsetTheRecordsWereReadFrom) {
  const std::string input = make_record(0, 0) + make_record(0, 0);
  orvane::unique_fd in = file_with(std::string(100, 'x') + input);
  lseek(in.get(), 100, SEEK_SET);
  orvane::unique_fd out = file_with(std::string(164, '-'));
  index_input records_in(in.get(), 100);
  index_output records_out = index_output::in_place(out.get());
  marking_result result;
  ASSERT_EQ(mark_commercials(records_in, records_out, window(0, 0), result), 0);
  EXPECT_EQ(contents(out.get()), std::string(132, '-') + make_record(1, 0));
}

TEST(MarkCommercials, ReadFailureIsReportedAfterTheRecordsBeforeIt) {
  orvane::unique_fd directory(open(std::filesystem::temp_directory_path().c_str(), O_RDONLY | O_DIRECTORY));
  orvane::unique_fd out = file_with("");
  index_input records_in(directory.get());
  index_output records_out = index_output::stream(out.get());
  marking_result result;
  EXPECT_EQ(mark_commercials(records_in, records_out, window(0, 1), result), -1);
  EXPECT_EQ(result.failure, marking_failure::read);
  EXPECT_EQ(result.error, EISDIR);
}

TEST(MarkCommercials, WriteFailureIsReported) {
  orvane::unique_fd in = file_with(make_record(0, 0) + make_record(0, 0));
  orvane::unique_fd full(open("/dev/full", O_WRONLY));
  ASSERT_TRUE(full.valid());
  index_input records_in(in.get());
  index_output records_out = index_output::stream(full.get());
  marking_result result;
  EXPECT_EQ(mark_commercials(records_in, records_out, window(0, 1), result), -1);
  EXPECT_EQ(result.failure, marking_failure::write);
  EXPECT_EQ(result.error, ENOSPC);
}

TEST(MarkCommercials, FragmentAloneFailsToWriteToo) {
  orvane::unique_fd in = file_with("12345");
  orvane::unique_fd full(open("/dev/full", O_WRONLY));
  index_input records_in(in.get());
  index_output records_out = index_output::stream(full.get());
  marking_result result;
  EXPECT_EQ(mark_commercials(records_in, records_out, window(0, 1), result), -1);
  EXPECT_EQ(result.failure, marking_failure::write);
}

// The widest window changes every record from record 1 on: only the flag
// bytes differ afterwards, as a stream and in place, wherever the blocks
// split the records (records 0 and 1 in one block or in two).
TEST(MarkCommercials, EveryRecordChangedTouchesOnlyItsFlagByte) {
  std::mt19937_64 random(5);
  std::string input;
  for (std::uint64_t i = 0; i < 200; ++i) {
    std::string record(32, '\0');
    for (char& c : record) c = static_cast<char>(random());
    record[1] = static_cast<char>(record[1] & 0xFE);
    record.replace(16, 8, make_record(0, 1000 + i * k_second / 30).substr(16, 8));
    input += record;
  }
  std::string expected = input;
  for (std::size_t n = 1; n < 200; ++n) expected[32 * n + 1] = static_cast<char>(expected[32 * n + 1] | 1);
  for (const std::size_t block : {std::size_t{32}, std::size_t{64}, std::size_t{96}, k_index_block_size}) {
    SCOPED_TRACE(block);
    EXPECT_TRUE(marked(input, window(0, 0xFFFFFFFFu), nullptr, block) == expected);
    orvane::unique_fd in = file_with(input);
    orvane::unique_fd same = file_with(input);
    index_input records_in(in.get(), 0, block);
    index_output records_out = index_output::in_place(same.get());
    marking_result result;
    ASSERT_EQ(mark_commercials(records_in, records_out, window(0, 0xFFFFFFFFu), result), 0);
    EXPECT_EQ(result.records, 200u);
    EXPECT_TRUE(contents(same.get()) == expected);
  }
}

// The pass over blocks gives exactly what a plain record-by-record loop
// gives, whatever the block size and the contents.
TEST(MarkCommercials, BlocksMatchRecordByRecordLoop) {
  std::mt19937_64 random(3);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    const std::size_t count = random() % 40;
    std::string input;
    std::uint64_t time = random();
    for (std::size_t i = 0; i < count; ++i) {
      std::string record(32, '\0');
      for (char& c : record) c = static_cast<char>(random());
      time += random() % (3 * k_second) - k_second / 2;
      const std::string stamped = make_record(static_cast<std::uint8_t>(record[1]), time);
      record.replace(16, 8, stamped.substr(16, 8));
      input += record;
    }
    input += std::string(random() % 32, 'f');
    const marking_options options = window(static_cast<std::uint32_t>(random() % 20), static_cast<std::uint32_t>(random() % 40),
                                           random() % 2 == 0, static_cast<std::uint32_t>(random()));
    std::string expected = input;
    marking_state state;
    for (std::size_t at = 0; at + 32 <= expected.size(); at += 32) {
      auto* bytes = reinterpret_cast<std::uint8_t*>(expected.data() + at);
      orvane::be_cursor in(bytes, 32);
      index_record record;
      ASSERT_EQ(read_index_record(in, record), 1);
      mark(record, state, options);
      orvane::be_out_cursor out(bytes, 32);
      write_index_record(out, record);
    }
    EXPECT_EQ(marked(input, options, nullptr, 32 * (1 + random() % 5)), expected);
  }
}

}  // namespace

}  // namespace commercial
