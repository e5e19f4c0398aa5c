#include "commercial/core/break_marking.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "commercial/testing/index_testing.h"
#include "commercial/testing/record_blocks_testing.h"

namespace commercial {

namespace {

// The pass record by record, the plain way: every record against every
// break.
struct reference_result {
  std::string bytes;
  std::vector<time_span> runs;
  std::uint64_t changed = 0;
  std::uint64_t backwards_record = 0;
};

reference_result reference(const std::string& input, const std::vector<time_span>& breaks,
                           const break_pass_options& o) {
  reference_result r;
  r.bytes = input;
  const std::size_t records = input.size() / 32;
  std::uint64_t base = 0;
  bool in_run = false;
  for (std::size_t n = 1; n < records; ++n) {
    std::uint64_t timestamp = 0;
    for (int i = 0; i < 8; ++i)
      timestamp = timestamp << 8 |
                  static_cast<std::uint8_t>(input[32 * n + 16 + static_cast<std::size_t>(i)]);
    if (n == 1) base = timestamp;
    const auto offset = static_cast<std::int64_t>(timestamp - base);
    bool inside = false;
    for (const time_span& b : breaks) inside = inside || (offset >= b.first && offset <= b.last);
    const auto flag = static_cast<std::uint8_t>(input[32 * n + 1]);
    std::uint8_t after = flag;
    if (o.mode == break_mode::add && inside) after = static_cast<std::uint8_t>(flag | o.bits);
    if (o.mode == break_mode::remove && inside) after = static_cast<std::uint8_t>(flag & ~o.bits);
    if (o.mode == break_mode::replace)
      after = static_cast<std::uint8_t>(inside ? flag | o.bits : flag & ~o.bits);
    if (after != flag) ++r.changed;
    r.bytes[32 * n + 1] = static_cast<char>(after);
    if ((after & o.listed_bits) != 0) {
      // A time below the run's last starts a run of its own.
      if (in_run && offset < r.runs.back().last && r.backwards_record == 0) r.backwards_record = n;
      if (!in_run || offset < r.runs.back().last) r.runs.push_back({offset, offset});
      r.runs.back().last = offset;
      in_run = true;
    } else {
      in_run = false;
    }
  }
  return r;
}

// The positioned writes an in-place pass makes: one for each run of
// changed records side by side within a block of block_records.
std::size_t runs_of_changes(const std::string& before, const std::string& after,
                            std::size_t block_records) {
  std::size_t runs = 0;
  bool in_run = false;
  for (std::size_t n = 0; n < before.size() / 32; ++n) {
    const bool changed = before[32 * n + 1] != after[32 * n + 1];
    if (changed && (!in_run || n % block_records == 0)) ++runs;
    in_run = changed;
  }
  return runs;
}

// The pass without a listing, to a stream and in place, in blocks of
// block_records: both give what the plain reference gives, and in place
// each run of changed neighbours goes back in one write.
void expect_unlisted_passes_match(const std::string& input, const break_pass_options& options,
                                  const reference_result& expected, std::size_t block_records) {
  break_pass_result result;
  std::string streamed = input;
  memory_records stream_in(writable_bytes(streamed), 32 * block_records);
  orvane::memory_sink out;
  stream_records stream_out(out);
  ASSERT_EQ(run_break_pass(stream_in, &stream_out, options, nullptr, result), 0);
  EXPECT_TRUE(out.bytes() == expected.bytes);
  EXPECT_EQ(result.changed, expected.changed);
  std::string placed = input;
  memory_records place_in(writable_bytes(placed), 32 * block_records);
  rewrite_recorder place_out(input);
  ASSERT_EQ(run_break_pass(place_in, &place_out, options, nullptr, result), 0);
  EXPECT_TRUE(place_out.file() == expected.bytes);
  EXPECT_EQ(place_out.rewrites(), runs_of_changes(input, expected.bytes, block_records));
  EXPECT_EQ(result.changed, expected.changed);
}

// Collects what the listing writes.
std::string edl_of(const std::vector<time_span>& runs) {
  orvane::memory_sink out;
  break_listing listing(list_format::edl, out);
  for (const time_span& r : runs) listing.add_run(r.first, r.last);
  EXPECT_EQ(listing.finish(0), 0);
  return out.bytes();
}

// The pass as a stream over blocks of block_records, with its listing: the
// records, the listing and the count are those the plain reference gives.
void expect_listed_stream_matches(const std::string& input, const break_pass_options& options,
                                  const reference_result& expected, std::size_t block_records) {
  std::string streamed = input;
  memory_records stream_in(writable_bytes(streamed), 32 * block_records);
  orvane::memory_sink out;
  stream_records stream_out(out);
  orvane::memory_sink listed;
  break_listing listing(list_format::edl, listed);
  break_pass_result result;
  ASSERT_EQ(run_break_pass(stream_in, &stream_out, options, &listing, result), 0);
  ASSERT_EQ(listing.finish(result.last_offset), 0);
  EXPECT_TRUE(out.bytes() == expected.bytes);
  EXPECT_EQ(listed.bytes(), edl_of(expected.runs));
  EXPECT_EQ(result.changed, expected.changed);
}

// Random indexes (times mostly rising, some falling back, some equal),
// random lists and modes, small blocks: the pass gives what the plain
// reference gives, as a stream, in place, as a listing and as a count.
TEST(BreakMarking, MatchesThePlainPassRecordByRecord) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 500; ++round) {
    SCOPED_TRACE(round);
    std::string input;
    const std::size_t records = random() % 200;
    std::uint64_t time = random();
    for (std::size_t n = 0; n < records; ++n) {
      const std::uint64_t step = random() % 8;
      time = step == 0 ? time - random() % 5000 : step == 1 ? time : time + random() % 2000;
      // Mostly unmarked, so that long stretches without the listed bits occur.
      const auto flag = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 0);
      input += make_record(flag, time, static_cast<std::uint8_t>(random()));
    }
    const std::string fragment(random() % 3 == 0 ? random() % 32 : 0, 'f');
    std::vector<time_span> breaks;
    for (std::size_t b = random() % 6; b != 0; --b) {
      const auto first = static_cast<std::int64_t>(random() % 40000) - 8000;
      breaks.push_back({first, first + static_cast<std::int64_t>(random() % 6000)});
    }
    merge_time_spans(breaks);
    break_pass_options options;
    options.breaks = breaks;
    options.mode = static_cast<break_mode>(random() % 4);
    options.bits = static_cast<std::uint8_t>(random());
    options.listed_bits = static_cast<std::uint8_t>(random());
    const reference_result expected = reference(input, breaks, options);
    const std::size_t block = 32 * (1 + random() % 24);

    std::string streamed = input + fragment;
    memory_records stream_in(writable_bytes(streamed), block);
    orvane::memory_sink out;
    stream_records stream_out(out);
    orvane::memory_sink listed;
    break_listing listing(list_format::edl, listed);
    break_pass_result result;
    ASSERT_EQ(run_break_pass(stream_in, &stream_out, options, &listing, result), 0);
    ASSERT_EQ(listing.finish(result.last_offset), 0);
    EXPECT_TRUE(out.bytes() == expected.bytes + fragment);
    EXPECT_EQ(listed.bytes(), edl_of(expected.runs));
    EXPECT_EQ(result.changed, expected.changed);
    EXPECT_EQ(result.backwards_record, expected.backwards_record);
    EXPECT_EQ(result.records, records);
    EXPECT_EQ(result.fragment_bytes, fragment.size());

    // In place: only the changed records go back, each where it was read.
    std::string placed = input + fragment;
    memory_records place_in(writable_bytes(placed), block);
    rewrite_recorder place_out(input + fragment);
    ASSERT_EQ(run_break_pass(place_in, &place_out, options, nullptr, result), 0);
    EXPECT_TRUE(place_out.file() == expected.bytes + fragment);

    // Without an output nothing is written, but the count is the same.
    std::string dry = input + fragment;
    memory_records dry_in(writable_bytes(dry), block);
    ASSERT_EQ(run_break_pass(dry_in, nullptr, options, nullptr, result), 0);
    EXPECT_EQ(result.changed, expected.changed);
  }
}

// Time stamps out of order in the ways that defeat a forward walk: back
// and forth between two places (in a break, in a gap, before the first
// break, after the last), round three places, falling, and at random over
// the whole range of offsets. Every record is marked as the plain
// reference marks it, and listed as it lists it.
TEST(BreakMarking, TimesOutOfOrderMarkExactlyTheRecordsInBreaks) {
  constexpr std::int64_t k_max = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t k_min = std::numeric_limits<std::int64_t>::min();
  // Breaks of 10 every 100 from 1000 on, then one up to the largest
  // offset, or none beyond 20910.
  std::vector<time_span> breaks;
  for (std::int64_t b = 0; b < 200; ++b) breaks.push_back({1000 + 100 * b, 1010 + 100 * b});
  std::vector<time_span> near_breaks = breaks;
  breaks.push_back({k_max - 5, k_max});
  std::mt19937_64 random(11);
  struct order_case {
    const char* name;
    std::vector<std::int64_t> cycle;  // offsets from record 1, repeated; empty: random
  };
  const order_case cases[] = {
      {"gap and far beyond", {0, 1000000000000000000}},
      {"first break and last", {1005, k_max - 1}},
      {"two breaks", {1100, 20905}},
      {"break and its own gaps", {1005, 1011, 1005, 999, 1010, 1000}},
      {"three places", {5, 10500, 20950}},
      {"falling", {30000, 20005, 15000, 10000, 5003, 1000, 999, -5, k_min}},
      {"edges of every break", {}},
      {"random", {}},
  };
  for (const order_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string input = make_record(0x01, 77);
    for (std::size_t n = 1; n <= 600; ++n) {
      std::int64_t offset = 0;
      if (!c.cycle.empty()) {
        offset = n == 1 ? 0 : c.cycle[(n - 2) % c.cycle.size()];
      } else if (std::string(c.name) == "random") {
        offset = n == 1 ? 0 : static_cast<std::int64_t>(random());
      } else {
        const time_span& b = breaks[random() % breaks.size()];
        const std::int64_t edges[] = {b.first - 1, b.first, b.last,
                                      b.last == k_max ? k_max : b.last + 1};
        offset = n == 1 ? 0 : edges[random() % 4];
      }
      const auto flag = static_cast<std::uint8_t>(random() % 3 == 0 ? 0x02 : 0x00);
      input += make_record(flag, 1000000000000000000ull + static_cast<std::uint64_t>(offset),
                           static_cast<std::uint8_t>(n));
    }
    for (const auto& [mode, list] : {std::pair{break_mode::add, &breaks},
                                     {break_mode::remove, &breaks},
                                     {break_mode::replace, &breaks},
                                     {break_mode::add, &near_breaks},
                                     {break_mode::replace, &near_breaks}}) {
      SCOPED_TRACE(static_cast<int>(mode));
      SCOPED_TRACE(list->size());
      break_pass_options options;
      options.breaks = *list;
      options.mode = mode;
      options.bits = 0x03;
      options.listed_bits = 0x01;
      const reference_result expected = reference(input, *list, options);
      expect_listed_stream_matches(input, options, expected, 7);

      expect_unlisted_passes_match(input, options, expected, 7);
    }
  }
}

// Rising records in one break with one among them, anywhere, out of it
// (before it, or after it), and a few flagged already: only the records in
// the break change, whatever their place among their neighbours.
TEST(BreakMarking, OneRecordOutOfTheBreakAmongItsNeighboursIsLeftAlone) {
  const std::vector<time_span> breaks = {{1000, 100000}};
  for (const std::int64_t out : {std::int64_t{500}, std::int64_t{200000}}) {
    for (std::size_t odd = 2; odd < 60; ++odd) {
      SCOPED_TRACE(odd);
      SCOPED_TRACE(out);
      std::string input = make_record(0, 0) + make_record(0, 0);
      for (std::size_t n = 2; n < 64; ++n) {
        const auto offset = n == odd ? out : static_cast<std::int64_t>(1000 + n);
        input += make_record(n % 5 == 0 ? 0x01 : 0x00, static_cast<std::uint64_t>(offset));
      }
      for (const break_mode mode : {break_mode::add, break_mode::replace}) {
        break_pass_options options;
        options.breaks = breaks;
        options.mode = mode;
        expect_unlisted_passes_match(input, options, reference(input, breaks, options), 50);
      }
    }
  }
}

// Marked records in rising time with one among them, anywhere, unmarked,
// or back in time, or as late as the one before: the listing has the runs
// the plain reference finds, and the same first record where time goes
// back.
TEST(BreakMarking, OneRecordAmongMarkedNeighboursEndsOrCutsTheirRun) {
  enum class odd_one { unmarked, back_in_time, same_time };
  for (const odd_one kind : {odd_one::unmarked, odd_one::back_in_time, odd_one::same_time}) {
    for (std::size_t odd = 1; odd < 60; ++odd) {
      SCOPED_TRACE(odd);
      SCOPED_TRACE(static_cast<int>(kind));
      std::string input = make_record(0, 0);
      for (std::size_t n = 1; n < 64; ++n) {
        std::uint64_t time = 1000 + 10 * n;
        std::uint8_t flag = 0x01;
        if (n == odd && kind == odd_one::unmarked) flag = 0x00;
        if (n == odd && kind == odd_one::back_in_time) time = 1003;
        if (n == odd && kind == odd_one::same_time) time -= 10;
        input += make_record(flag, time);
      }
      break_pass_options options;
      options.mode = break_mode::keep;
      const reference_result expected = reference(input, {}, options);
      std::string bytes = input;
      memory_records records(writable_bytes(bytes), 32 * 50);
      orvane::memory_sink listed;
      break_listing listing(list_format::edl, listed);
      break_pass_result result;
      ASSERT_EQ(run_break_pass(records, nullptr, options, &listing, result), 0);
      ASSERT_EQ(listing.finish(result.last_offset), 0);
      EXPECT_EQ(listed.bytes(), edl_of(expected.runs));
      EXPECT_EQ(result.backwards_record, expected.backwards_record);
      EXPECT_EQ(result.records, 64u);
    }
  }
}

// Orders that change along the index, each for tens of thousands of
// records: random, rising, back and forth, random again, rising again. The
// pass takes to the table and back to the stretches as they change, and
// marks, lists and rewrites in place exactly as the plain reference does.
TEST(RunBreakPass, OrdersThatChangeAlongTheIndexMarkExactlyTheRecordsInBreaks) {
  std::vector<time_span> breaks;
  for (std::int64_t b = 0; b < 300; ++b) breaks.push_back({1000 + 1000 * b, 1300 + 1000 * b});
  std::mt19937_64 random(3);
  enum class order { at_random, rising, back_and_forth };
  const std::pair<order, std::size_t> stretches[] = {{order::at_random, 70000},
                                                     {order::rising, 70000},
                                                     {order::back_and_forth, 20000},
                                                     {order::at_random, 3000},
                                                     {order::rising, 80000}};
  std::string input = make_record(0x01, 77) + make_record(0x00, 1000000000000000000ull);
  std::int64_t rising = 0;
  for (const auto& [kind, count] : stretches) {
    for (std::size_t i = 0; i < count; ++i) {
      std::int64_t offset = 0;
      if (kind == order::at_random) offset = static_cast<std::int64_t>(random() % 320000) - 10000;
      if (kind == order::rising) offset = rising += static_cast<std::int64_t>(random() % 8);
      if (kind == order::back_and_forth) offset = i % 2 == 0 ? 1150 : 250500;
      const auto flag = static_cast<std::uint8_t>(random() % 3 == 0 ? 0x02 : 0x00);
      input += make_record(flag, 1000000000000000000ull + static_cast<std::uint64_t>(offset),
                           static_cast<std::uint8_t>(i));
    }
  }
  for (const break_mode mode : {break_mode::add, break_mode::replace}) {
    SCOPED_TRACE(static_cast<int>(mode));
    break_pass_options options;
    options.breaks = breaks;
    options.mode = mode;
    options.bits = 0x03;
    options.listed_bits = 0x01;
    const reference_result expected = reference(input, breaks, options);
    expect_listed_stream_matches(input, options, expected, 1000);
    break_pass_result result;

    std::string placed = input;
    memory_records place_in(writable_bytes(placed), 32 * 999);
    rewrite_recorder place_out(input);
    ASSERT_EQ(run_break_pass(place_in, &place_out, options, nullptr, result), 0);
    EXPECT_TRUE(place_out.file() == expected.bytes);
    EXPECT_EQ(place_out.rewrites(), runs_of_changes(input, expected.bytes, 999));
    EXPECT_EQ(result.changed, expected.changed);
  }
}

// A read that fails comes back after the records before it; a write that
// fails stops the pass, whether it is a block, the fragment or, in place, a
// changed record.
TEST(BreakMarking, ReadAndWriteFailuresAreReported) {
  const std::string records = make_record(0, 0) + make_record(0, 0) + make_record(0, k_second);
  struct failure_case {
    const char* name;
    std::string input;
    bool read_fails;
    bool in_place;
    std::uint64_t records;  // the records read before the failure
    std::string written;    // what the stream took before a read failed
  };
  const std::string marked = make_record(0, 0) + make_record(1, 0) + make_record(1, k_second);
  const failure_case cases[] = {
      {"read", records, true, false, 3, marked},
      {"read of nothing", "", true, false, 0, ""},
      {"write of a block", records, false, false, 3, ""},
      {"write of the fragment alone", "12345", false, false, 0, ""},
      {"rewrite in place", records, false, true, 3, ""},
  };
  // Inside the one break, so that every record from record 1 on changes.
  const std::vector<time_span> everything = {{0, k_second}};
  break_pass_options options;
  options.breaks = everything;
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.input;
    failing_source reading(writable_bytes(bytes), EISDIR);
    memory_records plain(writable_bytes(bytes));
    record_source& input = c.read_fails ? static_cast<record_source&>(reading) : plain;
    orvane::memory_sink kept;
    failing_sink full(ENOSPC);
    stream_records stream(c.read_fails ? static_cast<orvane::byte_sink&>(kept) : full);
    class failing_rewrites final : public record_sink {
     public:
      failing_rewrites() : record_sink(true) {}
      int write_block(std::span<const std::uint8_t>) override { return 0; }
      int rewrite(std::span<const std::uint8_t>, std::uint64_t) override { return ENOSPC; }
    } rewrites;
    record_sink& output = c.in_place ? static_cast<record_sink&>(rewrites) : stream;
    break_pass_result result;
    EXPECT_EQ(run_break_pass(input, &output, options, nullptr, result), -1);
    EXPECT_EQ(result.failure, c.read_fails ? marking_failure::read : marking_failure::write);
    EXPECT_EQ(result.error, c.read_fails ? EISDIR : ENOSPC);
    EXPECT_EQ(result.records, c.records);
    EXPECT_EQ(kept.bytes(), c.written);
  }
}

// The pass over an index in memory edits it where it lies and lists it.
TEST(BreakMarking, MarksAndListsTheSpanWhereItLies) {
  std::string index = make_record(0, 0, 0x11) + make_record(0, 100, 0x22) +
                      make_record(0, 100 + k_second, 0x33) +
                      make_record(0, 100 + 3 * k_second, 0x44) + "tail";
  const std::vector<time_span> breaks = {{k_second, 2 * k_second}};
  break_pass_options options;
  options.breaks = breaks;
  options.bits = 0x04;
  options.listed_bits = 0x04;
  orvane::memory_sink listed;
  break_listing listing(list_format::edl, listed);
  break_pass_result result;
  ASSERT_EQ(mark_in_memory(writable_bytes(index), options, &listing, result), 0);
  ASSERT_EQ(listing.finish(result.last_offset), 0);
  EXPECT_EQ(index, make_record(0, 0, 0x11) + make_record(0, 100, 0x22) +
                       make_record(4, 100 + k_second, 0x33) +
                       make_record(0, 100 + 3 * k_second, 0x44) + "tail");
  EXPECT_EQ(listed.bytes(), "1\t1\t3\n");
  EXPECT_EQ(result.records, 4u);
  EXPECT_EQ(result.changed, 1u);
  EXPECT_EQ(result.fragment_bytes, 4u);
  EXPECT_EQ(result.last_offset, static_cast<std::int64_t>(3 * k_second));
}

}  // namespace

}  // namespace commercial
