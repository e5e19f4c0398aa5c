// Standard-input mode: the sections that stream_step asks for, its states
// and channel position, sizes the input cannot back up, and dump_stream over
// streams that end early, fail, arrive in pieces or carry trailing bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "guidedump/cli/driver.h"
#include "guidedump/core/dump_writer.h"
#include "guidedump/core/guide.h"
#include "guidedump/core/guide_dump.h"
#include "guidedump/testing/listing_testing.h"
#include "guidedump/testing/parser_testing.h"
#include "guidedump/testing/snapshot_builder.h"
#include "guidedump/testing/snapshot_testing.h"
#include "guidedump/testing/stream_testing.h"

namespace guidedump {

namespace {

std::string guide_line(const std::string& expression) {
  return unexpected_line("guide", expression);
}

// What stepping through a snapshot gave: each step's result, and the state
// and channel position after it.
struct stepped {
  std::vector<std::int32_t> results;
  std::vector<std::uint32_t> states;
  std::vector<std::uint32_t> positions;
  std::string err;
  std::size_t consumed = 0;
};

// Feeds bytes to stream_step the way dump_stream does, each section in a
// buffer of exactly its size, until a step asks for nothing or for more
// than is left; at most max_sections sections.
stepped step_through(const std::vector<std::uint8_t>& bytes, guide_snapshot& ss,
                     std::size_t max_sections = SIZE_MAX) {
  stepped s;
  auto note = [&](std::int32_t result) {
    s.results.push_back(result);
    s.states.push_back(ss.stream_state);
    s.positions.push_back(ss.guide_header.num_channels_2);
  };
  s.err = messages_of([&](message_sink& m) {
    orvane::be_cursor none;
    std::int32_t asked = stream_step(none, ss, m);
    note(asked);
    for (std::size_t fed = 0; asked > 0 && fed < max_sections; ++fed) {
      const auto size = static_cast<std::size_t>(asked);
      if (bytes.size() - s.consumed < size) break;
      const std::vector<std::uint8_t> section(
          bytes.begin() + static_cast<std::ptrdiff_t>(s.consumed),
          bytes.begin() + static_cast<std::ptrdiff_t>(s.consumed + size));
      s.consumed += size;
      orvane::be_cursor c(section.data(), section.size());
      asked = stream_step(c, ss, m);
      if (asked >= 0) {
        EXPECT_EQ(c.pos, c.end) << "a step reads its whole section";
      }
      note(asked);
    }
  });
  return s;
}

// The listing of the snapshot that stepping through bytes builds.
std::string stepped_listing(const std::vector<std::uint8_t>& bytes) {
  guide_snapshot ss;
  step_through(bytes, ss);
  return listing_of([&](dump_writer& w) { dump_snapshot(w, ss); });
}

// The whole-buffer parse's listing, with "Num Channels #2" showing the
// channel count as the standard-input mode shows it after a complete read.
std::string file_listing_with_position(const std::vector<std::uint8_t>& bytes) {
  guide_snapshot ss;
  messages_of([&](message_sink& m) { parse_snapshot(bytes, ss, m); });
  ss.guide_header.num_channels_2 = ss.guide_header.num_channels_1;
  return listing_of([&](dump_writer& w) { dump_snapshot(w, ss); });
}

struct sequence_case {
  const char* name;
  std::vector<std::uint32_t> stored;
  std::vector<std::int32_t> results;
  std::vector<std::uint32_t> states;
  std::vector<std::uint32_t> positions;
  std::string err;
};

TEST(StreamStep, AsksForEachSectionInTurnAndKeepsThePositionInNumChannels2) {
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
    EXPECT_EQ(s.consumed, bytes.size());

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
  source.header.num_channels_2 = 9;
  guide_snapshot ss;
  const stepped s = step_through(build_snapshot(source), ss);
  EXPECT_EQ(s.err, guide_line("h->num_channels_1 == h->num_channels_2"));
  EXPECT_EQ(s.results, (std::vector<std::int32_t>{32, 776, 2 * 624, 444, 0}));
  EXPECT_EQ(ss.guide_header.num_channels_2, 2u);
}

TEST(StreamStep, OffsetsThatDisagreeAreReportedOnlyByTheHeader) {
  snapshot_source source = snapshot_with({1});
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
    for (int again = 0; again < 2; ++again) {
      // The section handed over is ignored: nothing more is parsed.
      const std::vector<std::uint8_t> more = build_snapshot(snapshot_with({1}));
      orvane::be_cursor c(more.data(), more.size());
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
  EXPECT_EQ(s.results.size(), full_sections + 1);
  EXPECT_EQ(s.err, "");
  short_outcome outcome;
  const auto size = static_cast<std::size_t>(s.results.back());
  const std::vector<std::uint8_t> section(
      bytes.begin() + static_cast<std::ptrdiff_t>(s.consumed),
      bytes.begin() + static_cast<std::ptrdiff_t>(s.consumed + size - short_by));
  orvane::be_cursor c(section.data(), section.size());
  outcome.err = messages_of([&](message_sink& m) { outcome.result = stream_step(c, ss, m); });
  return outcome;
}

TEST(StreamStep, SectionThatIsShortFailsWithItsMessageAndKeepsTheState) {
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
    source.header = make_header(t.num_channels);
    guide_snapshot ss;
    const stepped s = step_through(build_snapshot(source), ss);
    EXPECT_EQ(s.results, t.results);
    EXPECT_EQ(s.err, t.err);
    EXPECT_EQ(ss.stream_state, t.state);
    EXPECT_EQ(ss.channels.size(), t.stored.size());
    EXPECT_EQ(ss.shows.size(), t.shows_present);
  }
}

TEST(DumpStream, ListingIsTheWholeBufferListingWithTheChannelPosition) {
  snapshot_source mismatch = snapshot_with({1, 0});
  mismatch.header.num_channels_2 = 9;
  snapshot_source offsets = snapshot_with({2});
  offsets.header.group_data_offset = 40;
  const std::vector<std::pair<const char*, snapshot_source>> cases = {
      {"stored 0 0 3 0 1", snapshot_with({0, 0, 3, 0, 1})},
      {"every channel empty", snapshot_with({0, 0})},
      {"no channels", snapshot_with({})},
      {"num_channels_2 differs", mismatch},
      {"offsets disagree", offsets},
  };
  for (const auto& [name, source] : cases) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = build_snapshot(source);
    const streamed s = dump_stream_of(bytes);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.listing, file_listing_with_position(bytes));
    EXPECT_EQ(count_of(s.listing, k_show_line), source.shows.size());
    EXPECT_EQ(count_of(s.listing, k_channel_line), source.channels.size());
  }
}

// The snapshot of the truncation tests: 808 + 4 x 624 + 3 x 444 = 4636 bytes.
struct section_span {
  const char* name;
  std::size_t start;
  std::size_t size;
};
const std::vector<section_span> k_sections_of_0201 = {
    {"guide header", 0, 32},
    {"group data", 32, 776},
    {"channel section", 808, 4 * 624},
    {"show section of channel 1", 3304, 2 * 444},
    {"show section of channel 3", 4192, 444},
};

TEST(DumpStream, InputCutAtAnyLengthIsReportedOnceAndListsTheWholeSections) {
  const std::vector<std::uint8_t> whole = build_snapshot(snapshot_with({0, 2, 0, 1}));
  ASSERT_EQ(whole.size(), 4636u);
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(length);
    const std::vector<std::uint8_t> cut(whole.begin(),
                                        whole.begin() + static_cast<std::ptrdiff_t>(length));
    std::string expected_err = length >= 3304 ? "Skipping channel 0: 0\n" : "";
    for (const section_span& section : k_sections_of_0201) {
      if (length >= section.start && length < section.start + section.size) {
        expected_err += "Input ends inside the " + std::string(section.name) + ": " +
                        std::to_string(section.size) + " bytes needed, " +
                        std::to_string(length - section.start) + " read\n";
      }
    }
    const streamed s = dump_stream_of(cut);
    ASSERT_EQ(s.result, 0);
    ASSERT_EQ(s.err, expected_err);
    ASSERT_EQ(s.listing, stepped_listing(cut));
    ASSERT_EQ(count_of(s.listing, k_channel_line), length >= 3304 ? 4u : 0u);
    ASSERT_EQ(count_of(s.listing, k_show_line), length >= 4636 ? 3u : length >= 4192 ? 2u : 0u);
  }
}

TEST(DumpStream, TrailingBytesAreNeverRead) {
  const std::vector<std::uint8_t> snapshot = build_snapshot(snapshot_with({1, 0}));
  std::vector<std::uint8_t> bytes = snapshot;
  bytes.insert(bytes.end(), 1000, 0xEE);
  const orvane::unique_fd stream = fd_holding(bytes);
  const streamed s = dump_stream_of(stream.get());
  EXPECT_EQ(lseek(stream.get(), 0, SEEK_CUR), static_cast<off_t>(snapshot.size()));
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(s.err, "");
  EXPECT_EQ(s.listing, dump_stream_of(snapshot).listing);
}

// An input whose reads hand out at most piece bytes each; the read number
// fail_at (counted from 1) fails with fail_errno instead, and one that
// fails with EINTR is taken up again, as the descriptor reads do.
class piecewise_reader final : public input_reader {
 public:
  piecewise_reader(std::vector<std::uint8_t> bytes, std::size_t piece, int fail_at, int fail_errno)
      : input_reader(-1),
        bytes_(std::move(bytes)),
        piece_(piece),
        fail_at_(fail_at),
        fail_errno_(fail_errno) {}

 private:
  ssize_t read_some(std::span<std::uint8_t> buffer) override {
    if (++reads_ == fail_at_) {
      if (fail_errno_ != EINTR) {
        errno = fail_errno_;
        return -1;
      }
      ++reads_;  // interrupted: tried again at once
    }
    const std::size_t n = std::min({buffer.size(), piece_, bytes_.size() - offset_});
    std::memcpy(buffer.data(), bytes_.data() + offset_, n);
    offset_ += n;
    return static_cast<ssize_t>(n);
  }

  std::vector<std::uint8_t> bytes_;
  std::size_t piece_;
  int fail_at_;
  int fail_errno_;
  std::size_t offset_ = 0;
  int reads_ = 0;
};

TEST(DumpStream, PiecesOfAnySizeAndAnInterruptedReadGiveTheSameListing) {
  const std::vector<std::uint8_t> bytes = build_snapshot(snapshot_with({0, 3, 1}));
  const streamed whole = dump_stream_of(bytes);
  ASSERT_EQ(whole.err, "Skipping channel 0: 0\n");
  struct piece_case {
    std::size_t piece;
    int interrupted_read;
  };
  for (const piece_case t : {piece_case{1, 0}, piece_case{7, 0}, piece_case{444, 0},
                             piece_case{5000, 0}, piece_case{7, 3}, piece_case{100, 20}}) {
    SCOPED_TRACE(testing::Message()
                 << "piece " << t.piece << ", interrupted read " << t.interrupted_read);
    piecewise_reader in(bytes, t.piece, t.interrupted_read, EINTR);
    const streamed s = dump_stream_of(in);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.err, whole.err);
    EXPECT_EQ(s.listing, whole.listing);
  }
}

TEST(DumpStream, ReadErrorIsReportedWithItsReasonAndListsWhatWasParsed) {
  const std::vector<std::uint8_t> bytes = build_snapshot(snapshot_with({2}));
  // Pieces of 100 bytes: ten reads bring the header and the group data
  // (808 bytes; the group data's first read fills the 32 bytes the header
  // left the buffer), the eleventh would be the first that only the channel
  // section needs.
  piecewise_reader in(bytes, 100, 11, EIO);
  const streamed s = dump_stream_of(in);
  EXPECT_EQ(s.result, -1);
  EXPECT_EQ(s.err, "Couldn't read standard input: Input/output error\n");
  const std::vector<std::uint8_t> parsed(bytes.begin(), bytes.begin() + 808);
  EXPECT_EQ(s.listing, stepped_listing(parsed));
  EXPECT_NE(s.listing.find("\tSports\n"), std::string::npos) << "the group data is listed";
  EXPECT_EQ(count_of(s.listing, k_channel_line), 0u);
}

TEST(DumpStream, StreamThatCannotBeReadListsAnEmptySnapshot) {
  const orvane::unique_fd stream(open("/dev/null", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(stream.valid());
  const streamed s = dump_stream_of(stream.get());
  EXPECT_EQ(s.result, -1);
  EXPECT_EQ(s.err, "Couldn't read standard input: Bad file descriptor\n");
  EXPECT_EQ(s.listing, stepped_listing({}));
}

TEST(DumpStream, EmptyInputListsAnEmptySnapshot) {
  const streamed s = dump_stream_of(std::vector<std::uint8_t>{});
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(s.err, "Input ends inside the guide header: 32 bytes needed, 0 read\n");
  guide_snapshot empty;
  EXPECT_EQ(s.listing, listing_of([&](dump_writer& w) { dump_snapshot(w, empty); }));
}

}  // namespace

}  // namespace guidedump
