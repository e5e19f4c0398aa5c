// parse_snapshot: the sections back to back, the position checks, counts
// that the file does not back up, and every truncation length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guidedump/core/guide.h"
#include "guidedump/testing/parser_testing.h"
#include "guidedump/testing/snapshot_builder.h"
#include "guidedump/testing/snapshot_testing.h"

namespace guidedump {

namespace {

std::string guide_line(const std::string& expression) {
  return unexpected_line("guide", expression);
}

// The two are independent: a soft check fills err while result stays 0, and a missing record fills
// err and makes result -1.
struct parse_outcome {
  int result = 0;
  std::string err;
};

// ss belongs to the caller, so whatever was read before a failure can still be inspected.
// outcome.result is set inside the lambda that messages_of runs, so it means something only after
// that call returns.
parse_outcome parse(const std::vector<std::uint8_t>& bytes, guide_snapshot& ss) {
  parse_outcome outcome;
  outcome.err =
      messages_of([&](message_sink& m) { outcome.result = parse_snapshot(bytes, ss, m); });
  return outcome;
}

TEST(ParseSnapshot, ThreeChannelsWithStored205ReadSevenShowsInFileOrder) {
  // Each number is one channel's stored count, and the shows to read are their sum, 2 + 0 + 5 = 7.
  // The zero in the middle shows that a channel without shows neither ends the list nor takes a
  // record.
  const snapshot_source source = snapshot_with({2, 0, 5});
  guide_snapshot ss;
  const parse_outcome outcome = parse(build_snapshot(source), ss);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.err, "");
  ASSERT_EQ(ss.channels.size(), 3u);
  ASSERT_EQ(ss.shows.size(), 7u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(bytes_of(ss.channels[i]), bytes_of(source.channels[i]));
  for (std::size_t j = 0; j < 7; ++j) {
    EXPECT_EQ(ss.shows[j].show_id, j + 1);
    EXPECT_EQ(bytes_of(ss.shows[j]), bytes_of(source.shows[j]));
  }
  EXPECT_EQ(ss.guide_header.num_channels_1, 3u);
  EXPECT_EQ(std::string(ss.category_table[1].name), "Sports");
  EXPECT_EQ(ss.category_table[1].value, 0x20u);

  // Zero capacity is the point here: clear() alone would leave the vectors empty but still holding
  // their storage.
  release_snapshot(ss);
  EXPECT_TRUE(ss.channels.empty());
  EXPECT_EQ(ss.channels.capacity(), 0u);
  EXPECT_TRUE(ss.shows.empty());
  EXPECT_EQ(ss.shows.capacity(), 0u);
}

// 32 header bytes plus 776 of group data make 808, the shortest input that can succeed; anything
// less lacks part of one of the two sections.
TEST(ParseSnapshot, SnapshotOf808BytesHasNoChannelsAndNoShows) {
  const std::vector<std::uint8_t> bytes = build_snapshot(snapshot_with({}));
  ASSERT_EQ(bytes.size(), 808u);
  guide_snapshot ss;
  const parse_outcome outcome = parse(bytes, ss);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(ss.channels.empty());
  EXPECT_TRUE(ss.shows.empty());
}

TEST(ParseSnapshot, BytesAfterTheLastShowAreIgnored) {
  std::vector<std::uint8_t> bytes = build_snapshot(snapshot_with({1, 1}));
  // 500 bytes would hold one more 444-byte show, so a parser that read to the end of the file
  // instead of by count would return a third.
  bytes.insert(bytes.end(), 500, 0xEE);
  guide_snapshot ss;
  const parse_outcome outcome = parse(bytes, ss);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ss.shows.size(), 2u);
}

TEST(ParseSnapshot, PositionChecksCompareWithTheHeaderOffsets) {
  snapshot_source source = snapshot_with({1, 0});
  // All three offsets move by 8 together, so the header's two sums still agree and only its check
  // against 32 complains. The positions reached are 32, 808 and 2056 while the header says 40, 816
  // and 2064, which adds one line per section. These checks are soft, and the result stays 0.
  source.header.group_data_offset = 40;
  source.header.channel_offset = 40 + 776;
  source.header.show_offset = 40 + 776 + 2 * 624;
  guide_snapshot ss;
  const parse_outcome outcome = parse(build_snapshot(source), ss);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.err, guide_line("h->group_data_offset == 32") +
                             guide_line("p == start + ss->guide_header.group_data_offset") +
                             guide_line("p == start + ss->guide_header.channel_offset") +
                             guide_line("p == start + ss->guide_header.show_offset"));
  // The sections are still read from 32, 808 and 2056.
  EXPECT_EQ(ss.group_data.struct_size, 776u);
  ASSERT_EQ(ss.channels.size(), 2u);
  EXPECT_EQ(bytes_of(ss.channels[1]), bytes_of(source.channels[1]));
  ASSERT_EQ(ss.shows.size(), 1u);
  EXPECT_EQ(bytes_of(ss.shows[0]), bytes_of(source.shows[0]));
}

TEST(ParseSnapshot, EachPositionCheckReportsByItself) {
  const struct {
    const char* name;
    std::uint32_t guide_header::*field;
    std::string lines;
  } cases[] = {
      {"channel offset", &guide_header::channel_offset,
       guide_line("h->channel_offset == h->group_data_offset + 776") +
           guide_line("p == start + ss->guide_header.channel_offset")},
      {"show offset", &guide_header::show_offset,
       guide_line("h->show_offset == h->group_data_offset + 776 + 624 * h->num_channels_1") +
           guide_line("p == start + ss->guide_header.show_offset")},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    snapshot_source source = snapshot_with({1});
    // Moving one offset breaks two checks, the header's own sum and the later comparison with the
    // read position. Both sums start from group_data_offset, so a wrong channel_offset does not
    // also upset the show check.
    source.header.*t.field += 4;
    guide_snapshot ss;
    const parse_outcome outcome = parse(build_snapshot(source), ss);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.err, t.lines);
  }
}

TEST(ParseSnapshot, CountsBeyondTheFileEndAtTheFirstMissingRecord) {
  {
    SCOPED_TRACE("0xFFFFFFFF channels in a 900-byte file");
    std::vector<std::uint8_t> bytes = build_snapshot(snapshot_with({}));
    put_at(bytes, 8, 4, 0xFFFFFFFF);
    put_at(bytes, 12, 4, 0xFFFFFFFF);
    // The product wraps in 32 bits: 624 * 0xFFFFFFFF is -624 modulo 2^32, so the stored offset is
    // 808 - 624 = 184. The header check wraps the same way and agrees, which leaves the missing
    // record as the only message. The 92 bytes after 808 cannot hold a channel.
    put_at(bytes, 24, 4, 32 + 776 + 624u * 0xFFFFFFFFu);
    bytes.resize(900, 0);
    guide_snapshot ss;
    const parse_outcome outcome = parse(bytes, ss);
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.err, "Error parsing orvane channel 0\n");
    EXPECT_EQ(ss.guide_header.num_channels_1, 0xFFFFFFFFu);
    EXPECT_TRUE(ss.channels.empty());
    EXPECT_TRUE(ss.shows.empty());
  }
  {
    SCOPED_TRACE("five channels announced, two present");
    snapshot_source source = snapshot_with({1, 2});
    // The header now announces five channels while two are written. The 600 bytes of padding added
    // below are 24 short of a third record, so channel 2, counting from 0, is the first to fail.
    source.header = make_header(5);
    source.shows.clear();
    std::vector<std::uint8_t> bytes = build_snapshot(source);
    bytes.resize(bytes.size() + 600, 0);
    guide_snapshot ss;
    const parse_outcome outcome = parse(bytes, ss);
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.err, "Error parsing orvane channel 2\n");
    ASSERT_EQ(ss.channels.size(), 2u);
    EXPECT_EQ(bytes_of(ss.channels[1]), bytes_of(source.channels[1]));
    EXPECT_TRUE(ss.shows.empty());
  }
  {
    SCOPED_TRACE("stored values whose sum passes 2^32, channel section cut");
    snapshot_source source = snapshot_with({0, 0});
    source.channels[0].stored = 0x80000000;
    source.channels[1].stored = 0x80000002;
    source.header = make_header(3);
    guide_snapshot ss;
    const parse_outcome outcome = parse(build_snapshot(source), ss);
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.err, "Error parsing orvane channel 2\n");
    EXPECT_TRUE(ss.shows.empty());
  }
  {
    SCOPED_TRACE("stored 0x80000000 and 0x80000002 announce 4294967298 shows, not 2");
    snapshot_source source = snapshot_with({0, 0});
    source.channels[0].stored = 0x80000000;
    source.channels[1].stored = 0x80000002;
    // A 32-bit sum of the stored counts would be 2, and parsing would succeed after two shows.
    // Three whole shows are present, so the error at show 3 proves that the sum is not cut to 32
    // bits.
    for (std::uint32_t n = 1; n <= 3; ++n) source.shows.push_back(numbered_show(n));
    std::vector<std::uint8_t> bytes = build_snapshot(source);
    bytes.resize(bytes.size() + 443, 0);  // not a whole show more
    guide_snapshot ss;
    const parse_outcome outcome = parse(bytes, ss);
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.err, "Error parsing orvane show 3\n");
    ASSERT_EQ(ss.shows.size(), 3u);
    EXPECT_EQ(bytes_of(ss.shows[2]), bytes_of(source.shows[2]));
  }
}

// Cuts a valid snapshot at every length: each cut reports exactly the first
// section or record that is missing, keeps everything read before it, and
// reads nothing beyond the cut.
TEST(ParseSnapshot, TruncatedAtEveryLengthReportsTheFirstMissingRecord) {
  const snapshot_source source = snapshot_with({1, 0, 2});
  const std::vector<std::uint8_t> full = build_snapshot(source);
  const std::size_t channels_at = 808;
  const std::size_t shows_at = channels_at + 3 * 624;
  // 808 + 3 * 624 + 3 * 444 = 4012. The expectations below divide by these sizes, so a change of
  // layout has to stop the test here.
  ASSERT_EQ(full.size(), shows_at + 3 * 444);

  // The bound is inclusive: the last pass parses the whole file and expects success.
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    // A buffer of exactly the cut's size, so the sanitizers catch any read
    // beyond it.
    const std::vector<std::uint8_t> bytes(full.begin(),
                                          full.begin() + static_cast<std::ptrdiff_t>(cut));
    guide_snapshot ss;
    const parse_outcome outcome = parse(bytes, ss);

    std::string expected;
    std::size_t channels = 0;
    std::size_t shows = 0;
    if (cut < 32) {
      expected = "Error parsing guide header\n";
    } else if (cut < channels_at) {
      expected = "Error parsing group data\n";
    } else if (cut < shows_at) {
      // Integer division gives the number of whole records, which is also the index of the first
      // missing one. A cut at 1508 leaves 700 bytes of channels, so one is read and channel 1 is
      // reported.
      channels = (cut - channels_at) / 624;
      expected = "Error parsing orvane channel " + std::to_string(channels) + "\n";
    } else {
      channels = 3;
      shows = (cut - shows_at) / 444;
      if (cut < full.size()) expected = "Error parsing orvane show " + std::to_string(shows) + "\n";
    }
    ASSERT_EQ(outcome.err, expected);
    EXPECT_EQ(outcome.result, expected.empty() ? 0 : -1);

    // A cut inside the header or the group data must leave that section at its initial zeros, with
    // no half-read values in ss.
    EXPECT_EQ(ss.guide_header.version, cut >= 32 ? 0x00030001u : 0u);
    EXPECT_EQ(ss.group_data.struct_size, cut >= channels_at ? 776u : 0u);
    ASSERT_EQ(ss.channels.size(), channels);
    for (std::size_t i = 0; i < channels; ++i)
      EXPECT_EQ(bytes_of(ss.channels[i]), bytes_of(source.channels[i]));
    ASSERT_EQ(ss.shows.size(), shows);
    for (std::size_t j = 0; j < shows; ++j)
      EXPECT_EQ(bytes_of(ss.shows[j]), bytes_of(source.shows[j]));
    release_snapshot(ss);
  }
}

}  // namespace

}  // namespace guidedump
