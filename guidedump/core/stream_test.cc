// Standard-input mode's parser: the sections that stream_step asks for, its
// states and channel position, and sizes the input cannot back up.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "guidedump/core/dump_writer.h"
#include "guidedump/core/guide.h"
#include "guidedump/core/guide_dump.h"
#include "guidedump/testing/listing_testing.h"
#include "guidedump/testing/parser_testing.h"
#include "guidedump/testing/snapshot_builder.h"
#include "guidedump/testing/snapshot_testing.h"
#include "guidedump/testing/stream_step_testing.h"

namespace guidedump {

namespace {

// Expected text of one failed soft check in the guide code. The expression is the checked
// condition spelled as in the source, so rewording a condition there means changing the string
// here.
std::string guide_line(const std::string& expression) {
  return unexpected_line("guide", expression);
}

// One stream and what each stream_step call gives for it. The results, states and positions lists
// run in parallel, one entry per call. Entry 0 belongs to the opening call, which is made before
// any section is handed over and asks for the 32-byte header.
struct sequence_case {
  const char* name;
  // Shows per channel, so the length of this list is also the channel count.
  std::vector<std::uint32_t> stored;
  std::vector<std::int32_t> results;
  std::vector<std::uint32_t> states;
  // num_channels_2 after each call: the index of the channel whose shows are awaited, or the
  // channel count once no channel is left.
  std::vector<std::uint32_t> positions;
  std::string err;
};

TEST(StreamStep, AsksForEachSectionInTurnAndKeepsThePositionInNumChannels2) {
  // In the first case five channels make a section of 5 * 624 = 3120 bytes. Channels 0 and 1 are
  // empty, so the position moves to 2 and 3 * 444 = 1332 bytes are asked for. Channel 3 is empty
  // too but passes without a message, since only empty channels ahead of the first show are
  // reported, and position 4 asks for 444.
  const std::vector<sequence_case> cases = {
      {"stored 0 0 3 0 1",
       {0, 0, 3, 0, 1},
       {32, 776, 5 * 624, 3 * 444, 1 * 444, 0},
       {1, 2, 3, 4, 4, 5},
       {0, 0, 0, 2, 4, 5},
       "Skipping channel 0: 0\nSkipping channel 1: 0\n"},
      {"every channel empty",
       {0, 0, 0},
       {32, 776, 3 * 624, 0},
       {1, 2, 3, 5},
       {0, 0, 0, 3},
       "Skipping channel 0: 0\nSkipping channel 1: 0\nSkipping channel 2: 0\n"},
      {"no channels", {}, {32, 776, 0}, {1, 2, 3}, {0, 0, 0}, ""},
      {"stored 2 0 5",
       {2, 0, 5},
       {32, 776, 3 * 624, 2 * 444, 5 * 444, 0},
       {1, 2, 3, 4, 4, 5},
       {0, 0, 0, 0, 2, 3},
       ""},
      {"one channel, one show", {1}, {32, 776, 624, 444, 0}, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 1}, ""},
  };
  for (const sequence_case& t : cases) {
    SCOPED_TRACE(t.name);
    const snapshot_source source = snapshot_with(t.stored);
    const std::vector<std::uint8_t> bytes = build_snapshot(source);
    guide_snapshot ss;
    const stepped s = step_through(bytes, ss);
    EXPECT_EQ(s.results, t.results);
    EXPECT_EQ(s.states, t.states);
    EXPECT_EQ(s.positions, t.positions);
    EXPECT_EQ(s.err, t.err);
    // The sizes asked for must add up to the whole stream. For one channel with one show that is
    // 32 + 776 + 624 + 444 = 1876 bytes.
    EXPECT_EQ(s.consumed, bytes.size());

    // The channel count survives in num_channels_1, because num_channels_2 has been overwritten
    // with the position by now.
    EXPECT_EQ(ss.guide_header.num_channels_1, t.stored.size());
    ASSERT_EQ(ss.channels.size(), source.channels.size());
    for (std::size_t i = 0; i < ss.channels.size(); ++i)
      EXPECT_EQ(bytes_of(ss.channels[i]), bytes_of(source.channels[i]));
    ASSERT_EQ(ss.shows.size(), source.shows.size());
    for (std::size_t j = 0; j < ss.shows.size(); ++j)
      EXPECT_EQ(bytes_of(ss.shows[j]), bytes_of(source.shows[j]));
    release_snapshot(ss);
  }
}

TEST(StreamStep, HeaderChecksSeeTheFileValuesBeforeNumChannels2BecomesThePosition) {
  snapshot_source source = snapshot_with({1, 0});
  // The header holds 2 in num_channels_1 and 9 here. The mismatch is reported once and parsing
  // goes on with the 2, and the final position of 2 replaces the 9.
  source.header.num_channels_2 = 9;
  guide_snapshot ss;
  const stepped s = step_through(build_snapshot(source), ss);
  EXPECT_EQ(s.err, guide_line("h->num_channels_1 == h->num_channels_2"));
  EXPECT_EQ(s.results, (std::vector<std::int32_t>{32, 776, 2 * 624, 444, 0}));
  EXPECT_EQ(ss.guide_header.num_channels_2, 2u);
}

TEST(StreamStep, OffsetsThatDisagreeAreReportedOnlyByTheHeader) {
  snapshot_source source = snapshot_with({1});
  // All three offsets are shifted by 8 and still agree with each other, so just the first check
  // fails. The bytes themselves stay contiguous, and as a stream is read in order without seeking,
  // the sections are still found.
  source.header.group_data_offset = 40;
  source.header.channel_offset = 40 + 776;
  source.header.show_offset = 40 + 776 + 624;
  guide_snapshot ss;
  const stepped s = step_through(build_snapshot(source), ss);
  EXPECT_EQ(s.err, guide_line("h->group_data_offset == 32"));
  EXPECT_EQ(s.results, (std::vector<std::int32_t>{32, 776, 624, 444, 0}));
  ASSERT_EQ(ss.shows.size(), 1u);
  EXPECT_EQ(bytes_of(ss.shows[0]), bytes_of(source.shows[0]));
}

TEST(StreamStep, StepAfterCompletionIsASoftCheckAndAsksForNothing) {
  struct done_case {
    const char* name;
    std::vector<std::uint32_t> stored;
    std::uint32_t final_state;  // without channels the parser ends in state 3
  };
  for (const done_case& t :
       {done_case{"stored 0 2", {0, 2}, 5}, done_case{"every channel empty", {0}, 5},
        done_case{"no channels", {}, 3}}) {
    SCOPED_TRACE(t.name);
    guide_snapshot ss;
    const stepped s = step_through(build_snapshot(snapshot_with(t.stored)), ss);
    ASSERT_EQ(s.results.back(), 0);
    ASSERT_EQ(ss.stream_state, t.final_state);
    const std::size_t shows = ss.shows.size();
    // Two extra calls show that the answer is repeatable and that the first one left the finished
    // state alone.
    for (int again = 0; again < 2; ++again) {
      // The section handed over is ignored: nothing more is parsed.
      const std::vector<std::uint8_t> more = build_snapshot(snapshot_with({1}));
      orvane::be_cursor c(more.data(), more.size());
      // Starts at a value the call must not return, so the 0 checked below has to come from
      // stream_step.
      std::int32_t result = -1;
      EXPECT_EQ(messages_of([&](message_sink& m) { result = stream_step(c, ss, m); }),
                guide_line("0"));
      EXPECT_EQ(result, 0);
      EXPECT_EQ(c.pos, more.data());
      EXPECT_EQ(ss.stream_state, t.final_state);
      EXPECT_EQ(ss.shows.size(), shows);
      EXPECT_EQ(ss.channels.size(), t.stored.size());
    }
  }
}

TEST(StreamStep, StateOutsideTheTableBehavesAsComplete) {
  for (const std::uint32_t state : {5u, 6u, 99u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(state);
    guide_snapshot ss;
    ss.stream_state = state;
    // An empty cursor: the answer has to come from the state alone, without reading a byte.
    orvane::be_cursor none;
    std::int32_t result = -1;
    EXPECT_EQ(messages_of([&](message_sink& m) { result = stream_step(none, ss, m); }),
              guide_line("0"));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ss.stream_state, state);
  }
  // Waiting for the shows of a channel that does not exist.
  guide_snapshot ss;
  ss.stream_state = 4;
  // The snapshot holds no channels, so position 3 must be compared with the channels really
  // present before a show count is looked up there.
  ss.guide_header.num_channels_2 = 3;
  orvane::be_cursor none;
  std::int32_t result = -1;
  EXPECT_EQ(messages_of([&](message_sink& m) { result = stream_step(none, ss, m); }),
            guide_line("0"));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(ss.shows.empty());
}

// Steps through full_sections whole sections of bytes, then feeds the next
// one short_by bytes short.
struct short_outcome {
  std::int32_t result = 0;
  std::string err;
};
short_outcome feed_short(const std::vector<std::uint8_t>& bytes, guide_snapshot& ss,
                         std::size_t full_sections, std::size_t short_by) {
  const stepped s = step_through(bytes, ss, full_sections);
  // One result more than sections fed, because the opening call returns a size without consuming
  // anything. The last result is the size of the section to cut short.
  EXPECT_EQ(s.results.size(), full_sections + 1);
  EXPECT_EQ(s.err, "");
  short_outcome outcome;
  const auto size = static_cast<std::size_t>(s.results.back());
  // A separate copy that ends exactly where the short section ends, so the cursor cannot run on
  // into the following bytes. With one full section and short_by 1, it holds the 775 bytes from
  // offset 32.
  const std::vector<std::uint8_t> section(
      bytes.begin() + static_cast<std::ptrdiff_t>(s.consumed),
      bytes.begin() + static_cast<std::ptrdiff_t>(s.consumed + size - short_by));
  orvane::be_cursor c(section.data(), section.size());
  outcome.err = messages_of([&](message_sink& m) { outcome.result = stream_step(c, ss, m); });
  return outcome;
}

TEST(StreamStep, SectionThatIsShortFailsWithItsMessageAndKeepsTheState) {
  // Gives sections of 32, 776, 3 * 624 = 1872, 2 * 444 = 888 and 3 * 444 = 1332 bytes.
  const std::vector<std::uint8_t> bytes = build_snapshot(snapshot_with({2, 3, 0}));
  struct short_case {
    const char* name;
    std::size_t full_sections;
    std::size_t short_by;
    std::string err;
    std::uint32_t state;
    std::size_t channels;
    std::size_t shows;
  };
  // Whole records ahead of the cut are kept. A channel section of 1871 bytes still yields two
  // channels and fails at index 2, while one cut to 600 bytes yields none. With four sections
  // read, the second channel's 1331 bytes add two shows to the two already there.
  const std::vector<short_case> cases = {
      {"header", 0, 1, "Error parsing guide header\n", 1, 0, 0},
      {"group data", 1, 1, "Error parsing group data\n", 2, 0, 0},
      {"channel section, last channel", 2, 1, "Error parsing orvane channel 2\n", 3, 2, 0},
      {"channel section, first channel", 2, 3 * 624 - 600, "Error parsing orvane channel 0\n", 3, 0,
       0},
      // The index counts within the channel: the show is the fifth of the section.
      {"shows of the second channel", 4, 1, "Error parsing orvane show 2\n", 4, 3, 4},
      {"shows of the first channel", 3, 444, "Error parsing orvane show 1\n", 4, 3, 1},
  };
  for (const short_case& t : cases) {
    SCOPED_TRACE(t.name);
    guide_snapshot ss;
    const short_outcome outcome = feed_short(bytes, ss, t.full_sections, t.short_by);
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.err, t.err);
    EXPECT_EQ(ss.stream_state, t.state);
    EXPECT_EQ(ss.channels.size(), t.channels);
    EXPECT_EQ(ss.shows.size(), t.shows);
    EXPECT_EQ(ss.shows.size(), t.shows);
  }
}

// A stream whose header may claim more than it holds, so huge sizes can be tested without building
// them.
struct refusal_case {
  const char* name;
  std::uint32_t num_channels;         // the header's claim
  std::vector<std::uint32_t> stored;  // the channels present
  std::uint32_t shows_present;        // shows in the show section
  std::vector<std::int32_t> results;
  std::string err;
  std::uint32_t state;
};

TEST(StreamStep, SizesThatDoNotFitTheResultAreRefused) {
  // A size is returned as a signed 32-bit value, so 2147483647 is the limit. 3441480 * 624 =
  // 2147483520 fits and one more channel does not. The wrapping cases need 64-bit arithmetic:
  // 9673350 * 444 = 4294967400 would look like 104 in 32 bits. In the last case channel 0 is still
  // read, because the byte limit applies to each channel's shows and not to their total.
  const std::vector<refusal_case> cases = {
      {"largest channel section", 3441480, {}, 0, {32, 776, 2147483520}, "", 3},
      {"channel section one channel too large",
       3441481,
       {},
       0,
       {32, 776, -1},
       "Channel section of 3441481 channels (2147484144 bytes) is too large to read\n",
       2},
      {"channel section that wraps to 368 bytes in 32 bits",
       6882961,
       {},
       0,
       {32, 776, -1},
       "Channel section of 6882961 channels (4294967664 bytes) is too large to read\n",
       2},
      {"every channel count",
       0xFFFFFFFF,
       {},
       0,
       {32, 776, -1},
       "Channel section of 4294967295 channels (2680059592080 bytes) is too large to read\n",
       2},
      {"largest show section", 1, {4836674}, 0, {32, 776, 624, 2147483256}, "", 4},
      {"show section one show too large",
       1,
       {4836675},
       0,
       {32, 776, 624, -1},
       "Show section of channel 0 (4836675 shows, 2147483700 bytes) is too large to read\n",
       3},
      {"show section that wraps to 104 bytes in 32 bits",
       2,
       {0, 9673350},
       0,
       {32, 776, 2 * 624, -1},
       "Skipping channel 0: 0\nShow section of channel 1 (9673350 shows, 4294967400 bytes) is too "
       "large to read\n",
       3},
      {"stored values whose sum wraps to 0",
       2,
       {0xFFFFFFFF, 1},
       0,
       {32, 776, 2 * 624, -1},
       "Show section of 4294967296 shows in all is too large to read\n",
       3},
      {"later channel too large",
       2,
       {1, 5000000},
       1,
       {32, 776, 2 * 624, 444, -1},
       "Show section of channel 1 (5000000 shows, 2220000000 bytes) is too large to read\n",
       4},
  };
  for (const refusal_case& t : cases) {
    SCOPED_TRACE(t.name);
    snapshot_source source = snapshot_with(t.stored, t.shows_present);
    // Replaces the matching header with one that makes the claim; the channels and shows stay as
    // stored.
    source.header = make_header(t.num_channels);
    guide_snapshot ss;
    const stepped s = step_through(build_snapshot(source), ss);
    EXPECT_EQ(s.results, t.results);
    EXPECT_EQ(s.err, t.err);
    // A refusal leaves the state at the section just read: 2 after the group data, 3 after the
    // channels.
    EXPECT_EQ(ss.stream_state, t.state);
    EXPECT_EQ(ss.channels.size(), t.stored.size());
    EXPECT_EQ(ss.shows.size(), t.shows_present);
  }
}

}  // namespace

}  // namespace guidedump
