// Standard-input mode's memory: the section buffer grows with the bytes
// that arrive, never with what a header or a channel claims; and the XMLTV
// form's, which holds references to records, not their text. This program
// replaces operator new to see the largest single request and the bytes
// in use.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "common/byte_sink.h"
#include "guidedump/core/guide.h"
#include "guidedump/core/guide_dump.h"
#include "guidedump/core/output_buffer.h"
#include "guidedump/core/xmltv_writer.h"
#include "guidedump/testing/listing_testing.h"
#include "guidedump/testing/snapshot_builder.h"
#include "guidedump/testing/snapshot_testing.h"
#include "guidedump/testing/stream_testing.h"
#include "guidedump/testing/worst_case_snapshots.h"

namespace {
bool g_watching = false;
std::size_t g_largest_allocation = 0;
// The largest request for an array of show records.
std::size_t g_largest_show_array = 0;
// The bytes that operator new has handed out and not yet taken back, and
// the most of them while watching.
std::size_t g_live = 0;
std::size_t g_peak_live = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (g_watching && size > g_largest_allocation) g_largest_allocation = size;
  if (g_watching && size % sizeof(guidedump::show_record) == 0 && size > g_largest_show_array)
    g_largest_show_array = size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    g_live += malloc_usable_size(p);
    if (g_watching) g_peak_live = std::max(g_peak_live, g_live);
    return p;
  }
  throw std::bad_alloc();
}
// The replacements pair malloc with free; the compiler, seeing them inlined
// into a delete, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  g_live -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  g_live -= malloc_usable_size(p);
  std::free(p);
}
#pragma GCC diagnostic pop

using namespace guidedump;

namespace {

// Takes every byte and keeps none, as /dev/null does.
class discarding_sink final : public orvane::byte_sink {
 public:
  using byte_sink::write;
  int write(std::string_view) override { return 0; }
};

// The buffer grows with the bytes that arrive, never with what a header or
// a channel claims.
TEST(StreamAllocation, ClaimedSectionsCostOnlyTheBytesThatArrive) {
  snapshot_source many_channels = snapshot_with({});
  many_channels.header = make_header(3441480);
  const snapshot_source many_shows = snapshot_with({4836674}, 0);
  snapshot_source some_channels = snapshot_with({});
  some_channels.header = make_header(2000);
  for (int i = 0; i < 1100; ++i) some_channels.channels.push_back(make_guide_channel(1, 0, "Rule"));
  struct claim_case {
    const char* name;
    snapshot_source source;
    std::size_t extra;    // bytes sent after the snapshot's own
    std::size_t arrived;  // bytes of the last section that arrive
    std::size_t channels_listed;
    std::string err;
  };
  const std::vector<claim_case> cases = {
      {"channel section of 2 GB, 100 bytes sent", many_channels, 100, 100, 0,
       "Input ends inside the channel section: 2147483520 bytes needed, 100 read\n"},
      {"show section of 2 GB, 100 bytes sent", many_shows, 100, 100, 1,
       "Input ends inside the show section of channel 0: 2147483256 bytes needed, 100 read\n"},
      {"1100 of 2000 channels sent", some_channels, 0, 1100 * 624, 0,
       "Input ends inside the channel section: 1248000 bytes needed, 686400 read\n"},
  };
  for (const claim_case& t : cases) {
    SCOPED_TRACE(t.name);
    std::vector<std::uint8_t> bytes = build_snapshot(t.source);
    bytes.insert(bytes.end(), t.extra, 0x5A);
    const orvane::unique_fd stream = fd_holding(bytes);
    g_largest_allocation = 0;
    g_watching = true;
    const streamed s = dump_stream_of(stream.get());
    g_watching = false;
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.err, t.err);
    EXPECT_EQ(count_of(s.listing, k_channel_line), t.channels_listed);
    EXPECT_EQ(count_of(s.listing, k_show_line), 0u);
    // At most twice what arrived, or a few pages for the listing's own text.
    EXPECT_LE(g_largest_allocation, std::max<std::size_t>(2 * t.arrived, 64 * 1024));
  }
}

// An honest snapshot's shows array grows to hold exactly its shows, never
// more: no request for show records is larger than all of them.
TEST(StreamAllocation, ShowsArrayOfAnHonestSnapshotIsNeverLargerThanItsShows) {
  for (const std::vector<std::uint32_t>& stored : {std::vector<std::uint32_t>{1, 2, 300, 5},
                                                   std::vector<std::uint32_t>(100, 1),
                                                   {7},
                                                   {0, 40, 0, 3}}) {
    SCOPED_TRACE(stored.size());
    const snapshot_source source = snapshot_with(stored);
    const std::vector<std::uint8_t> bytes = build_snapshot(source);
    const orvane::unique_fd stream = fd_holding(bytes);
    g_largest_show_array = 0;
    g_watching = true;
    const streamed s = dump_stream_of(stream.get());
    g_watching = false;
    EXPECT_EQ(count_of(s.listing, k_show_line), source.shows.size());
    EXPECT_EQ(g_largest_show_array, source.shows.size() * sizeof(show_record));
  }
}

// The XMLTV form keeps the parsed records and a reference to each record it
// writes, never the programmes' text: shows whose credits make programmes
// of some 17 KB each cost it a few dozen bytes each, and the document is
// formatted one element at a time as it is written.
TEST(StreamAllocation, CollectedShowsCostReferencesNotTheirText) {
  constexpr std::size_t k_shows = 2000;
  const std::vector<std::uint8_t> bytes = build_snapshot(credits_heavy_snapshot(k_shows));
  xmltv_writer writer;
  guide_snapshot ss;
  collected_messages m;
  ASSERT_EQ(parse_snapshot(std::span<const std::uint8_t>(bytes), ss, m), 0);
  const std::size_t before = g_live;
  g_peak_live = before;
  g_watching = true;
  writer.collect(ss);
  g_watching = false;
  EXPECT_EQ(writer.programme_count(), k_shows);
  EXPECT_LE(g_peak_live - before, 128 * k_shows);

  {
    discarding_sink sink;
    output_buffer out(sink);
    const std::size_t written = g_live;
    g_peak_live = written;
    g_watching = true;
    writer.write_document(out);
    g_watching = false;
    EXPECT_EQ(out.flush(), 0);
    EXPECT_LE(g_peak_live - written, 64u * 1024);
  }
}

}  // namespace
