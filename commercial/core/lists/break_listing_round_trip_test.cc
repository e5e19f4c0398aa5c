// Every form of the listing, read back by the break-list reader with the
// same options and applied to the index without its marks, over many
// generated indexes: each listing is accepted, every marked record at or
// after record 1's time is marked again, and the records are exactly the
// same where the README says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "commercial/core/break_marking.h"
#include "commercial/core/frame_rate.h"
#include "commercial/core/lists/break_list.h"
#include "commercial/core/lists/break_listing.h"
#include "commercial/core/record_blocks.h"
#include "commercial/testing/index_testing.h"
#include "common/byte_sink.h"

namespace commercial {

namespace {

constexpr std::uint64_t k_base = 1000000000000000000;  // record 1's time stamp
constexpr std::int64_t k_ms = 1000000;

// How an index's times are made.
enum class times {
  frames,        // one record a frame at the rate, each at its frame's time rounded up
  milliseconds,  // rising whole milliseconds, 1 ms to 1 s apart
  anyhow,        // any gap from 1 ns to 2 s, now and then going back, below 0 too
};

struct generated_index {
  std::vector<std::int64_t> offsets;  // of records 1 on, from record 1
  std::vector<bool> marked;
  bool rising = true;             // strictly
  bool millisecond_apart = true;  // all gaps above 1 ms, on whole milliseconds
};

generated_index generate(times kind, const frame_rate& rate, std::mt19937_64& random) {
  generated_index index;
  const auto count = static_cast<std::int64_t>(random() % 300) + 1;
  std::int64_t offset = 0;
  bool in_run = random() % 2 == 0;
  for (std::int64_t i = 0; i < count; ++i) {
    if (i > 0) {
      std::int64_t gap = 0;
      switch (kind) {
        case times::frames: {
          // Small enough for 64 bits: under 300 frames, terms under 10^5.
          const auto scale = static_cast<std::int64_t>(rate.denominator) * 1000000000;
          const auto numerator = static_cast<std::int64_t>(rate.numerator);
          gap = (i * scale + numerator - 1) / numerator - offset;
          break;
        }
        case times::milliseconds: {
          constexpr std::int64_t k_gaps[] = {1, 2, 3, 7, 20, 40, 1000};
          gap = k_gaps[random() % 7] * k_ms;
          break;
        }
        case times::anyhow: {
          constexpr std::uint64_t k_scales[] = {1000, 1000000, 40000000, 2000000000};
          gap = static_cast<std::int64_t>(random() % k_scales[random() % 4]) + 1;
          if (random() % 8 == 0) gap = -gap * static_cast<std::int64_t>(random() % 4 + 1);
          break;
        }
      }
      if (gap <= 0) index.rising = false;
      if (gap <= k_ms || gap % k_ms != 0) index.millisecond_apart = false;
      offset += gap;
    }
    // Runs of any length, single records among them.
    if (random() % 3 == 0) in_run = !in_run;
    index.offsets.push_back(offset);
    index.marked.push_back(in_run);
  }
  return index;
}

// Record 0, then the records; other bits of the flag byte set at random.
std::vector<std::uint8_t> index_bytes(const generated_index& index, bool with_marks,
                                      std::mt19937_64& random) {
  std::string bytes = make_record(0x01, 7, 0x77);
  for (std::size_t i = 0; i < index.offsets.size(); ++i) {
    const auto other = static_cast<std::uint8_t>(random() & 0xFE);
    const std::uint8_t mark = with_marks && index.marked[i] ? 0x01 : 0x00;
    bytes += make_record(static_cast<std::uint8_t>(other | mark),
                         k_base + static_cast<std::uint64_t>(index.offsets[i]));
  }
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::string listing_of(std::vector<std::uint8_t> bytes, list_format format,
                       const frame_rate& rate) {
  orvane::memory_sink out;
  break_listing listing(format, out, rate);
  break_pass_options options;
  options.mode = break_mode::keep;
  break_pass_result result;
  memory_records input(bytes);
  EXPECT_EQ(run_break_pass(input, nullptr, options, &listing, result), 0);
  EXPECT_EQ(listing.finish(result.last_offset), 0);
  return out.bytes();
}

struct rate_case {
  const char* text;
  bool whole_nanoseconds;  // every frame's time a whole nanosecond
};

constexpr rate_case k_rates[] = {
    {"25", true}, {"29.97", false}, {"50", true}, {"59.94", false}, {"30000/1001", false}};

// Whether the README says that the form reads back to the same records.
bool same_records_promised(const generated_index& index, times kind, const rate_case& rate,
                           list_format format) {
  if (!index.rising) return false;
  switch (format) {
    case list_format::edl:
    case list_format::ffmetadata:
      return true;
    case list_format::comskip:
    case list_format::vdr:
      return kind == times::frames && rate.whole_nanoseconds;
    case list_format::chapters:
      return index.millisecond_apart;
    case list_format::automatic:
    case list_format::videoredo:
    case list_format::beyondtv:
      break;
  }
  return false;
}

TEST(BreakListingRoundTrip, EveryFormReadsBackThroughTheEdlReader) {
  std::mt19937_64 random(20270101);
  int promised = 0;
  int merged = 0;
  for (const rate_case& rate : k_rates) {
    const frame_rate exact = *parse_frame_rate(rate.text);
    for (const times kind : {times::frames, times::milliseconds, times::anyhow}) {
      for (int round = 0; round < 40; ++round) {
        const generated_index index = generate(kind, exact, random);
        const std::vector<std::uint8_t> marked = index_bytes(index, true, random);
        for (const list_writer_row& form : k_list_writers) {
          SCOPED_TRACE(std::string(rate.text) + " " + std::string(form.name) + " kind " +
                       std::to_string(static_cast<int>(kind)) + " round " + std::to_string(round));
          const std::string listing = listing_of(marked, form.format, exact);
          break_list_options options;
          options.rate = exact;
          options.rate_text = rate.text;
          break_list list;
          std::string error;
          ASSERT_TRUE(parse_break_list(listing, "listing", list, error, options)) << error << "\n"
                                                                                  << listing;
          std::vector<std::uint8_t> plain = index_bytes(index, false, random);
          break_pass_options marking;
          marking.breaks = list.breaks;
          marking.mode = break_mode::add;
          break_pass_result result;
          ASSERT_EQ(mark_in_memory(plain, marking, nullptr, result), 0);
          std::vector<bool> read(index.offsets.size());
          for (std::size_t i = 0; i < read.size(); ++i)
            read[i] = (plain[32 * (i + 1) + 1] & 1) != 0;
          // Every marked record that the form can hold is marked again.
          for (std::size_t i = 0; i < read.size(); ++i) {
            if (index.marked[i] && (form.format == list_format::edl || index.offsets[i] >= 0)) {
              ASSERT_TRUE(read[i]) << "record " << i + 1 << " lost\n" << listing;
            }
          }
          if (same_records_promised(index, kind, rate, form.format)) {
            ++promised;
            ASSERT_EQ(read, index.marked) << listing;
          } else if (read != index.marked) {
            ++merged;
          }
        }
      }
    }
  }
  // The walk met both kinds of case.
  EXPECT_GT(promised, 800);
  EXPECT_GT(merged, 100);
}

}  // namespace

}  // namespace commercial
