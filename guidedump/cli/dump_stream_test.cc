// dump_stream over streams that end early, fail, arrive in pieces or carry
// trailing bytes: the listing is what stepping through the same bytes builds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "guidedump/cli/driver.h"
#include "guidedump/core/dump_writer.h"
#include "guidedump/core/guide.h"
#include "guidedump/core/guide_dump.h"
#include "guidedump/testing/listing_testing.h"
#include "guidedump/testing/snapshot_builder.h"
#include "guidedump/testing/snapshot_testing.h"
#include "guidedump/testing/stream_step_testing.h"
#include "guidedump/testing/stream_testing.h"

namespace guidedump {

namespace {

// The whole-buffer parse's listing, with "Num Channels #2" showing the
// channel count as the standard-input mode shows it after a complete read.
std::string file_listing_with_position(const std::vector<std::uint8_t>& bytes) {
  guide_snapshot ss;
  messages_of([&](message_sink& m) { parse_snapshot(bytes, ss, m); });
  // The second count is replaced after the parse, because the parse fills the header. The parse
  // messages are dropped, as only listings are compared.
  ss.guide_header.num_channels_2 = ss.guide_header.num_channels_1;
  return listing_of([&](dump_writer& w) { dump_snapshot(w, ss); });
}

// Each snapshot goes through dump_stream and through parse_snapshot, and the two listings must
// agree. Shows and channels are also counted against the source, so that an omission common to
// both ways is still noticed. The messages in s.err are not compared here.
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
// The sections adjoin without a gap: 32 + 776 = 808, 808 + 2496 = 3304, 3304 + 888 = 4192, 4192 +
// 444 = 4636. Channels 0 and 2 have no shows and so no section.
const std::vector<section_span> k_sections_of_0201 = {
    {"guide header", 0, 32},
    {"group data", 32, 776},
    {"channel section", 808, 4 * 624},
    {"show section of channel 1", 3304, 2 * 444},
    {"show section of channel 3", 4192, 444},
};

// A cut falls inside at most one section, as the spans are half-open and adjoin; the full 4636
// bytes fall in none, so no early end is expected. At 3304 the channel section is whole and the
// next one has nothing yet: 888 bytes needed, 0 read.
TEST(DumpStream, InputCutAtAnyLengthIsReportedOnceAndListsTheWholeSections) {
  const std::vector<std::uint8_t> whole = build_snapshot(snapshot_with({0, 2, 0, 1}));
  ASSERT_EQ(whole.size(), 4636u);
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(length);
    const std::vector<std::uint8_t> cut(whole.begin(),
                                        whole.begin() + static_cast<std::ptrdiff_t>(length));
    // This line comes before the early end, since it is due as soon as the channel section is
    // whole. Channel 2 is empty as well but adds no line.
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
    // Shows appear by whole section: a cut at 3748 bytes holds one full record of channel 1 (3304
    // + 444), yet none is listed before 4192.
    ASSERT_EQ(count_of(s.listing, k_show_line), length >= 4636 ? 3u : length >= 4192 ? 2u : 0u);
  }
}

// The descriptor's own position tells how far dump_stream read, so reading ahead by even one byte
// fails here although the listing would stay the same.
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
  // The base gets -1 because read_some is overridden and the descriptor is never used. A fail_at
  // of 0 never fails, as the first read is already number 1.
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
    // The bytes left cap the count, so offset_ cannot pass the end; when none are left n is 0,
    // which read_into takes for the end of the input.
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
  // A piece of 5000 exceeds the whole snapshot (808 + 3 x 624 + 4 x 444 = 4456 bytes), so there
  // only the size asked for limits a read. With pieces of 7 the third read falls inside the
  // 32-byte header; with pieces of 100 the twentieth falls inside the channel section.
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
  // Stepping through these 808 bytes meets the end of the input instead of an error, so the
  // listings can be compared but not the messages.
  const std::vector<std::uint8_t> parsed(bytes.begin(), bytes.begin() + 808);
  EXPECT_EQ(s.listing, stepped_listing(parsed));
  EXPECT_NE(s.listing.find("\tSports\n"), std::string::npos) << "the group data is listed";
  EXPECT_EQ(count_of(s.listing, k_channel_line), 0u);
}

TEST(DumpStream, StreamThatCannotBeReadListsAnEmptySnapshot) {
  // A write-only descriptor is valid, yet read fails on it with EBADF, so the very first read of
  // the header fails.
  const orvane::unique_fd stream(open("/dev/null", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(stream.valid());
  const streamed s = dump_stream_of(stream.get());
  EXPECT_EQ(s.result, -1);
  EXPECT_EQ(s.err, "Couldn't read standard input: Bad file descriptor\n");
  EXPECT_EQ(s.listing, stepped_listing({}));
}

// Unlike a failed read, an input without a byte is an early end: it is reported, but the result
// stays 0.
TEST(DumpStream, EmptyInputListsAnEmptySnapshot) {
  const streamed s = dump_stream_of(std::vector<std::uint8_t>{});
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(s.err, "Input ends inside the guide header: 32 bytes needed, 0 read\n");
  guide_snapshot empty;
  EXPECT_EQ(s.listing, listing_of([&](dump_writer& w) { dump_snapshot(w, empty); }));
}

}  // namespace

}  // namespace guidedump
