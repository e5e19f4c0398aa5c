/*
 * Checks the path from a window of whole seconds to the flag bytes that the pass leaves behind.
 * seconds_between comes first, since prepare_window bisects over it; then the integer bounds of a
 * prepared window are held against the seconds themselves; last come whole passes through
 * run_break_pass, to a stream or in place. The stream tests go through marked(), with options
 * mostly from window(), and read single flags with flag_of(). Random data comes from generators
 * with fixed seeds, so a failing case comes back on the next run.
 */
#include "commercial/core/marking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "commercial/testing/index_testing.h"
#include "commercial/testing/record_blocks_testing.h"

namespace commercial {

namespace {

// Runs the pass with the window from input to a stream, in blocks of
// block_size bytes; returns what the stream received.
std::string marked(const std::string& input, const marking_options& options,
                   break_pass_result* result_out = nullptr, std::size_t block_size = SIZE_MAX) {
  // A copy, because input is const and the records are handed over as writable bytes.
  std::string bytes = input;
  memory_records records_in(writable_bytes(bytes), block_size);
  orvane::memory_sink out;
  stream_records records_out(out);
  // window_pass_options keeps the span of the window here and its result refers to it, so the
  // vector has to outlive the pass.
  std::vector<time_span> spans;
  break_pass_result result;
  EXPECT_EQ(run_break_pass(records_in, &records_out, window_pass_options(options, spans), nullptr,
                           result),
            0);
  if (result_out != nullptr) *result_out = result;
  return out.bytes();
}

// The defaults are those of marking_options: window(10, 20) sets bit 0x01 from second 10 to second
// 20, both included.
marking_options window(std::uint32_t start, std::uint32_t end, bool add = true,
                       std::uint32_t mask = 1) {
  marking_options options;
  options.start = start;
  options.end = end;
  options.add = add;
  options.mask = mask;
  return options;
}

// Each magnitude's difference, of either sign, gives the double nearest to
// its exact product with the double nearest to 1e-9.
void expect_correctly_rounded(const std::vector<std::uint64_t>& magnitudes) {
  for (const std::uint64_t m : magnitudes) {
    SCOPED_TRACE(m);
    // Taking m from 0 reaches magnitudes up to 2^63, since -2^63 fits a signed 64-bit difference
    // and +2^63 does not.
    const double down = seconds_between(0, m);  // 0 - m: the difference -m
    ASSERT_TRUE(is_correctly_rounded(m, -down)) << down;
    // At 2^63 the positive call would wrap to the same negative difference, so the mirrored
    // comparison stops one below it.
    if (m < 0x8000000000000000ull) {
      ASSERT_EQ(seconds_between(m, 0), -down);
    }
  }
}

// The flag byte of record n after the pass.
std::uint8_t flag_of(const std::string& index, std::size_t n) {
  // Records are 32 bytes long with the flag at offset 1, so record 2 has its flag at byte 65. n
  // must name a record that lies within index.
  return static_cast<std::uint8_t>(index[32 * n + 1]);
}

TEST(Marking, SecondsBetweenWholeSecondsFollowTheNearestDoubleToOneNanosecond) {
  // The double nearest to 1e-9 is too large by about 6.2e-17 of its size. At 15 s that adds
  // 9.3e-16, more than half the spacing of doubles there (8.9e-16), so the result moves up to the
  // next double. At 14 s it adds 8.7e-16 and rounds back to 14.
  EXPECT_EQ(seconds_between(15 * k_second, 0), 15.000000000000002);
  EXPECT_EQ(seconds_between(14 * k_second, 0), 14.0);
  EXPECT_EQ(seconds_between(3600 * k_second, 0), 3600.0);
  EXPECT_EQ(seconds_between(0, 0), 0.0);
  EXPECT_EQ(seconds_between(1, 0), 1e-9);
}

TEST(Marking, SecondsBetweenDifferenceIsModularAndSigned) {
  EXPECT_EQ(seconds_between(0, k_second), -1.0);
  EXPECT_LT(seconds_between(5, 6), 0.0);
  EXPECT_EQ(seconds_between(3, 0xFFFFFFFFFFFFFFFFull), 4e-9);  // wraps: 3 - (2^64 - 1) = 4
  EXPECT_EQ(seconds_between(0x8000000000000000ull, 0),
            -std::ldexp(1e-9, 63));  // -2^63, exactly scaled
}

// Every difference that the exact check can judge, from 4 ns to 2^63 ns
// and of either sign, gives the double nearest to its exact product with
// the double nearest to 1e-9: every difference up to 2^17, differences of
// every length at random, and the neighbours of each power of two and of
// the switch at 2^53.
TEST(Marking, SecondsBetweenEveryDifferenceIsTheCorrectlyRoundedProduct) {
  std::mt19937_64 random(7);
  std::vector<std::uint64_t> magnitudes;
  for (std::uint64_t m = 4; m <= (std::uint64_t{1} << 17); ++m) magnitudes.push_back(m);
  for (int bits = 18; bits <= 63; ++bits) {
    // The smallest number that is bits long: 2^17 for 18, which carries on where the full sweep
    // above ends.
    const std::uint64_t power = std::uint64_t{1} << (bits - 1);
    for (std::uint64_t k = 0; k < 4; ++k)
      magnitudes.insert(magnitudes.end(), {power - k, power + k});
    // The shift leaves at most bits bits and the OR sets the highest, so each value has exactly
    // that length; for 18 they run from 2^17 to 2^18 - 1.
    for (int i = 0; i < 2000; ++i) magnitudes.push_back((random() >> (64 - bits)) | power);
  }
  // The loops end below 2^63, the largest magnitude a difference can have, so it is added by hand.
  magnitudes.push_back(0x8000000000000000ull);
  expect_correctly_rounded(magnitudes);
  // 2 ns lies below the start of the sweep and is compared directly.
  EXPECT_EQ(seconds_between(2, 0), 2e-9);
}

TEST(Marking, SecondsBetweenBeyondTwoToThe53TheExactProductIsRoundedOnce) {
  std::mt19937_64 random(11);
  // 2^53 + 1 and 2^53 + 3 are odd numbers that no double holds. Converting them before the
  // multiplication would round twice, which is what the 128-bit product avoids.
  std::vector<std::uint64_t> magnitudes = {
      (std::uint64_t{1} << 53) + 1, (std::uint64_t{1} << 53) + 3, 0x7FFFFFFFFFFFFFFFull,
      0x8000000000000000ull,        0x20000000000001ull,          0x3FFFFFFFFFFFFFFFull};
  for (int i = 0; i < 100000; ++i) {
    const int bits = 54 + static_cast<int>(random() % 10);  // 2^53 < m < 2^63
    magnitudes.push_back((random() >> (64 - bits)) | std::uint64_t{1} << (bits - 1));
  }
  expect_correctly_rounded(magnitudes);
}

// Differences up to 2^53 take the plain double multiplication and larger ones the 128-bit product.
// The bisection in prepare_window needs seconds that never decrease, so the two ways must meet
// without a step down.
TEST(Marking, SecondsBetweenMonotoneAcrossTheSwitchToExactRounding) {
  const std::uint64_t limit = std::uint64_t{1} << 53;
  double previous = seconds_between(limit - 64, 0);
  for (std::uint64_t d = limit - 63; d < limit + 64; ++d) {
    const double now = seconds_between(d, 0);
    // Equal neighbours are allowed: near 2^53 ns, about 9007199 s, doubles lie some 1.9 ns apart,
    // so two differences 1 ns apart can share one value.
    ASSERT_GE(now, previous) << d;
    previous = now;
  }
}

// The prepared window holds exactly the differences whose seconds lie in
// [start, end]: checked at its edges and at random differences.
TEST(Marking, PrepareWindowHoldsExactlyTheDifferencesWhoseSecondsLieInTheWindow) {
  std::mt19937_64 random(13);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> windows = {{0, 0},
                                                                  {0, 0xFFFFFFFFu},
                                                                  {0xFFFFFFFFu, 0xFFFFFFFFu},
                                                                  {15, 15},
                                                                  {600, 1200},
                                                                  {3600, 3600},
                                                                  {20, 10},
                                                                  {1, 0}};
  for (std::uint32_t n = 0; n < 128; ++n) windows.emplace_back(n, n);
  for (int i = 0; i < 300; ++i) {
    // Independent ends often put start above end, which must give an empty window; the pairs added
    // below stay in order and less than 1000 s wide.
    windows.emplace_back(static_cast<std::uint32_t>(random()),
                         static_cast<std::uint32_t>(random()));
    const auto s = static_cast<std::uint32_t>(random() % 100000);
    windows.emplace_back(s, s + static_cast<std::uint32_t>(random() % 1000));
  }
  // The definition of the window in seconds, worked out without the integer bounds, so that it can
  // judge them.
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
    // This holds one way only: a start above the end must give an empty window, but an ordered
    // pair may be empty as well, as 15..15 is.
    EXPECT_TRUE(w.empty || start <= end);
    if (!w.empty) {
      EXPECT_TRUE(inside(w.first, start, end));
      EXPECT_TRUE(inside(w.last, start, end));
      // No overflow here: start is at least 0, so first is at least 0 too, and first - 1 is at
      // least -1.
      EXPECT_FALSE(inside(w.first - 1, start, end));
      // Guards the + 1 against signed overflow. Even the latest end, 4294967295 s, puts last near
      // 4.3e18, below the limit of about 9.2e18.
      if (w.last < std::numeric_limits<std::int64_t>::max()) {
        EXPECT_FALSE(inside(w.last + 1, start, end));
      }
    }
    std::vector<std::int64_t> probes = {0,
                                        1,
                                        -1,
                                        std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max(),
                                        static_cast<std::int64_t>(start) * 1000000000,
                                        static_cast<std::int64_t>(end) * 1000000000};
    // An empty window keeps its first and last: for 20..10 they lie near 20 s and 10 s, and the
    // probes around both must still be outside.
    for (int k = -3; k <= 3; ++k) {
      probes.push_back(w.first + k);
      probes.push_back(w.last + k);
    }
    for (int k = 0; k < 200; ++k) {
      probes.push_back(static_cast<std::int64_t>(random()));
      // The modulus is taken before the shift. Shifting by 0 to 63 bits spreads the probes over
      // many magnitudes, so short windows near zero are probed too; unshifted values from 2^63 up
      // become negative in the cast.
      probes.push_back(
          static_cast<std::int64_t>(random() % 10000000000000000000ull >> (random() % 64)));
    }
    for (const std::int64_t d : probes) {
      ASSERT_EQ(in_window(w, d), inside(d, start, end)) << d;
    }
  }
}

// No whole number of nanoseconds gives exactly 15.0 s: 15e9 ns gives
// 15.000000000000002, 15e9 - 1 ns gives less than 15.
TEST(Marking, PrepareWindowSomeOneSecondWindowsHoldNoDifferenceAtAll) {
  marking_options fifteen;
  fifteen.start = 15;
  fifteen.end = 15;
  EXPECT_TRUE(prepare_window(fifteen).empty);
  marking_options fourteen;
  fourteen.start = 14;
  fourteen.end = 14;
  // A single difference fits 14..14: one nanosecond moves the seconds far more than the rounding
  // does, so first and last meet at 14e9.
  const marking_window w = prepare_window(fourteen);
  EXPECT_FALSE(w.empty);
  EXPECT_EQ(w.first, 14000000000);
  EXPECT_EQ(w.last, 14000000000);
}

// Record 0, then record 1 at base time t0, then a record N seconds later:
// a window ending at N holds it only where N * 10^9 ns, rounded to
// seconds, is not above N (15 s and 29 to 31 s are not), and a window
// starting at N always holds it.
TEST(Marking, WindowEndingAtNFollowsTheRoundingOfNSeconds) {
  const std::uint64_t t0 = 123456789;
  for (std::uint32_t n = 0; n < 128; ++n) {
    SCOPED_TRACE(n);
    // The excess grows with n while the spacing of doubles stays the same between two powers of
    // two. From 16 to 31 it passes half the spacing at about 28.5, so 29 to 31 round up; at 32 the
    // spacing doubles and rounding goes back down, until 57. The same happens after 114.
    const bool inside =
        n <= 14 || (n >= 16 && n <= 28) || (n >= 32 && n <= 57) || (n >= 64 && n <= 114);
    // Record 0 lies at time 0 and not at t0, so taking it as the base would shift the last record
    // by 0.12 s and fail the windows ending at n.
    const std::string index =
        make_record(0, 0) + make_record(0, t0) + make_record(0, t0 + n * k_second);
    EXPECT_EQ(flag_of(marked(index, window(0, n)), 2), inside ? 1 : 0);
    EXPECT_EQ(flag_of(marked(index, window(n, 0xFFFFFFFFu)), 2), 1);
  }
}

// The documented edges, one by one.
TEST(Marking, FifteenSecondsAndTwentyNineToThirtyOneLieAboveTheirWholeSecond) {
  const struct {
    std::uint32_t seconds;
    bool inside_window_ending_there;
  } cases[] = {{14, true},  {15, false}, {16, true},  {28, true},
               {29, false}, {30, false}, {31, false}, {32, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const std::string index =
        make_record(0, 0) + make_record(0, 0) + make_record(0, c.seconds * k_second);
    EXPECT_EQ(flag_of(marked(index, window(c.seconds, c.seconds)), 2),
              c.inside_window_ending_there ? 1 : 0);
    EXPECT_EQ(flag_of(marked(index, window(0, c.seconds)), 2),
              c.inside_window_ending_there ? 1 : 0);
  }
}

// One row of the flag table: records 1 and 2 both start with flag_before, record 2 lies offset_ns
// after record 1, and flag_after is what record 2 must hold after the pass.
struct record_case {
  const char* name;
  marking_options options;
  std::uint8_t flag_before;
  std::uint64_t offset_ns;  // after record 1, modulo 2^64
  std::uint8_t flag_after;
};

TEST(Marking, FlagByteFollowsModeMaskAndWindow) {
  // Inside the window add gives flag | bits, so 0xF0 becomes 0xF1, and remove gives flag & ~bits,
  // so 0xFF under mask 0xF0 becomes 0x0F. At the far end doubles lie about 477 ns apart: 300 ns
  // before second 4294967295 the product still rounds to that second and is inside, while the full
  // second rounds to the next double and is outside.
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
      {"negative time outside window from 0", window(0, 0xFFFFFFFFu), 0x00, 0 - std::uint64_t{1},
       0x00},
      {"window 0..0 holds equal time", window(0, 0), 0x00, 0, 0x01},
      {"window 0..0 not 1 ns later", window(0, 0), 0x00, 1, 0x00},
      {"start above end", window(20, 10), 0x00, 15 * k_second, 0x00},
      {"last second of the widest window", window(0, 0xFFFFFFFFu), 0x00,
       4294967295 * k_second - 300, 0x01},
      // 4294967295 s exactly gives 4294967295.0000005 s: the product is
      // rounded once, beyond 2^53 ns too, and lands above the end.
      {"whole last second rounds above the end", window(0, 0xFFFFFFFFu), 0x00,
       4294967295 * k_second, 0x00},
      {"beyond the widest window", window(0, 0xFFFFFFFFu), 0x00, 4294967296 * k_second, 0x00},
  };
  for (const record_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Record 1 stands at 1000, so the offset of 2^64 - 1 wraps to time 999, one nanosecond before
    // the base.
    const std::string index = make_record(0, 0) + make_record(c.flag_before, 1000) +
                              make_record(c.flag_before, 1000 + c.offset_ns);
    EXPECT_EQ(flag_of(marked(index, c.options), 2), c.flag_after);
  }
}

TEST(Marking, RecordZeroIsNeverTestedAndRecordOneIsTheBase) {
  // Record 2 lies before record 1, though after record 0.
  const std::string index = make_record(0, 5) + make_record(0, 999) + make_record(0, 998);
  break_pass_result result;
  const std::string everything = marked(index, window(0, 0xFFFFFFFFu), &result);
  EXPECT_EQ(flag_of(everything, 0), 0u);
  EXPECT_EQ(flag_of(everything, 1), 1u);
  EXPECT_EQ(flag_of(everything, 2), 0u);
  EXPECT_EQ(result.records, 3u);
  EXPECT_EQ(result.changed, 1u);
  // Record 1 is tested like those after it, with an offset of 0, so a window that starts at second
  // 1 leaves it out.
  EXPECT_EQ(flag_of(marked(index, window(1, 10)), 1), 0u);
}

TEST(Marking, EmptyInputGivesEmptyOutput) {
  break_pass_result result;
  EXPECT_EQ(marked("", window(0, 10), &result), "");
  EXPECT_EQ(result.records, 0u);
  EXPECT_EQ(result.fragment_bytes, 0u);
}

TEST(Marking, OnlyRecordZeroIsCopiedUnchanged) {
  const std::string input = make_record(0x00, 0);
  EXPECT_EQ(marked(input, window(0, 0xFFFFFFFFu)), input);
}

TEST(Marking, MarksWindowAndCopiesEveryOtherByte) {
  std::string input;
  std::string expected;
  for (std::uint64_t i = 0; i < 40; ++i) {
    // The fill differs from record to record, so bytes copied from the wrong record would show.
    const auto fill = static_cast<std::uint8_t>(0x80 + i);
    const std::uint64_t time = 5000 + (i == 0 ? 0 : (i - 1) * k_second);
    input += make_record(0x40, time, fill);
    // Record i lies i - 1 seconds after record 1, so the window 10..20 marks records 11 to 21.
    const bool inside = i >= 1 && i - 1 >= 10 && i - 1 <= 20;
    expected += make_record(inside ? 0x41 : 0x40, time, fill);
  }
  break_pass_result result;
  // Blocks of 32 bytes part record 0 from record 1, and blocks of 64 keep them together. With 96
  // the 40 records do not divide evenly, and the last block holds a single one.
  for (const std::size_t block : {std::size_t{32}, std::size_t{64}, std::size_t{96}, SIZE_MAX}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(marked(input, window(10, 20), &result, block), expected);
    EXPECT_EQ(result.records, 40u);
  }
}

TEST(Marking, TrailingFragmentIsCopiedExactlyAfterTheRecords) {
  const std::string records = make_record(0, 0) + make_record(0, 0) + make_record(0, k_second);
  const std::string expected = make_record(0, 0) + make_record(1, 0) + make_record(1, k_second);
  // Were this record whole, its time would equal the base and the window 0..5 would mark it. Cut
  // to 1 to 31 bytes it must come through as it is, flag byte included.
  const std::string tail = make_record(0, 0, 0xC3);
  for (std::size_t length = 1; length < 32; ++length) {
    SCOPED_TRACE(length);
    break_pass_result result;
    // With blocks of 64 bytes, record 2 starts the second block and the fragment follows right
    // behind it.
    EXPECT_EQ(marked(records + tail.substr(0, length), window(0, 5), &result, 64),
              expected + tail.substr(0, length));
    EXPECT_EQ(result.records, 3u);
    EXPECT_EQ(result.fragment_bytes, length);
    EXPECT_EQ(result.failure, marking_failure::none);
  }
}

TEST(Marking, InPlaceRewritesOnlyTheRecordsThatChanged) {
  std::string input;
  // Records 0, 3, 6 and 9 carry the bit from the start. Offsets count from record 1, so the window
  // 2..8 covers records 3 to 9; 3, 6 and 9 would not change, which leaves 4, 5, 7 and 8 to be
  // written.
  for (std::uint64_t i = 0; i < 12; ++i) input += make_record(i % 3 == 0 ? 1 : 0, i * k_second);
  // The output keeps a file full of a sentinel, so whatever the pass writes
  // there shows, and what it leaves alone keeps the sentinel.
  const std::string sentinel(input.size() + 7, '\x77');
  std::string expected = sentinel;
  for (const std::uint64_t i : {4u, 5u, 7u, 8u})
    expected.replace(i * 32, 32, make_record(1, i * k_second));
  for (const std::size_t block : {std::size_t{32}, std::size_t{64}, std::size_t{96}, SIZE_MAX}) {
    SCOPED_TRACE(block);
    // The three extra bytes are counted as a fragment, but the expected file keeps the sentinel in
    // their place: in place, a fragment is not written.
    std::string bytes = input + "abc";
    memory_records records_in(writable_bytes(bytes), block);
    rewrite_recorder records_out(sentinel);
    std::vector<time_span> spans;
    break_pass_result result;
    ASSERT_EQ(run_break_pass(records_in, &records_out, window_pass_options(window(2, 8), spans),
                             nullptr, result),
              0);
    EXPECT_EQ(result.fragment_bytes, 3u);
    EXPECT_EQ(records_out.file(), expected);
  }
}

// The widest window changes every record from record 1 on: only the flag
// bytes differ afterwards, as a stream and in place, wherever the blocks
// split the records (records 0 and 1 in one block or in two).
TEST(Marking, EveryRecordChangedTouchesOnlyItsFlagByte) {
  std::mt19937_64 random(5);
  std::string input;
  for (std::uint64_t i = 0; i < 200; ++i) {
    std::string record(32, '\0');
    for (char& c : record) c = static_cast<char>(random());
    // Bit 0x01 is cleared in the random flag byte, so that adding it changes each record from 1
    // on.
    record[1] = static_cast<char>(record[1] & 0xFE);
    // Times rise by a thirtieth of a second, so the offsets run from 0 to about 6.6 s, well within
    // the window.
    record.replace(16, 8, make_record(0, 1000 + i * k_second / 30).substr(16, 8));
    input += record;
  }
  std::string expected = input;
  for (std::size_t n = 1; n < 200; ++n)
    expected[32 * n + 1] = static_cast<char>(expected[32 * n + 1] | 1);
  for (const std::size_t block : {std::size_t{32}, std::size_t{64}, std::size_t{96}, SIZE_MAX}) {
    SCOPED_TRACE(block);
    EXPECT_TRUE(marked(input, window(0, 0xFFFFFFFFu), nullptr, block) == expected);
    std::string bytes = input;
    memory_records records_in(writable_bytes(bytes), block);
    // This file starts out as the input, so the writes of the pass and the bytes it leaves alone
    // must together give the expected index.
    rewrite_recorder records_out(input);
    std::vector<time_span> spans;
    break_pass_result result;
    ASSERT_EQ(run_break_pass(records_in, &records_out,
                             window_pass_options(window(0, 0xFFFFFFFFu), spans), nullptr, result),
              0);
    EXPECT_EQ(result.records, 200u);
    EXPECT_TRUE(records_out.file() == expected);
  }
}

// The pass over blocks gives exactly what a plain record-by-record loop
// over the seconds of each record gives, whatever the block size and the
// contents.
TEST(Marking, BlocksMatchRecordByRecordLoop) {
  std::mt19937_64 random(3);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    const std::size_t count = random() % 40;
    std::string input;
    std::uint64_t time = random();
    for (std::size_t i = 0; i < count; ++i) {
      std::string record(32, '\0');
      for (char& c : record) c = static_cast<char>(random());
      // Unsigned arithmetic lets the step run from half a second back to almost 2.5 s forward, so
      // times may fall as well as rise, and wrap past 2^64.
      time += random() % (3 * k_second) - k_second / 2;
      const std::string stamped = make_record(static_cast<std::uint8_t>(record[1]), time);
      record.replace(16, 8, stamped.substr(16, 8));
      input += record;
    }
    input += std::string(random() % 32, 'f');
    // The start can exceed the end, which brings in empty windows, and the mask has bits above the
    // low 8, which must have no effect.
    const marking_options options =
        window(static_cast<std::uint32_t>(random() % 20), static_cast<std::uint32_t>(random() % 40),
               random() % 2 == 0, static_cast<std::uint32_t>(random()));
    std::string expected = input;
    std::uint64_t base = 0;
    // Starting at 1 leaves record 0 alone, and the bound stops before a trailing fragment.
    for (std::size_t n = 1; 32 * (n + 1) <= expected.size(); ++n) {
      std::uint64_t timestamp = 0;
      for (std::size_t i = 0; i < 8; ++i) {
        // Joined by hand, high byte first, so the expected result does not rest on the cursor
        // code.
        timestamp = timestamp << 8 | static_cast<std::uint8_t>(expected[32 * n + 16 + i]);
      }
      // The base is taken before the test, so record 1 itself is judged with 0 seconds.
      if (n == 1) base = timestamp;
      const double seconds = seconds_between(timestamp, base);
      // Compares the seconds as doubles, without prepare_window, so an error in the integer bounds
      // would show as a difference.
      if (seconds < options.start || seconds > options.end) continue;
      const auto bits = static_cast<std::uint8_t>(options.mask & 0xFF);
      const std::uint8_t flag = flag_of(expected, n);
      expected[32 * n + 1] = static_cast<char>(options.add ? flag | bits : flag & ~bits);
    }
    // Blocks of one to five whole records, so the same input may be split in different places from
    // round to round.
    EXPECT_EQ(marked(input, options, nullptr, 32 * (1 + random() % 5)), expected);
  }
}

}  // namespace

}  // namespace commercial
