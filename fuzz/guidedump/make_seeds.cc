// Writes the seed corpus of fuzz_guidedump_file into a directory: small
// snapshots that reach every record and every branch of the parsers, odd
// values the soft checks report, claims larger than the file and cut files.
// Usage: make_guidedump_seeds DIRECTORY

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "guidedump/core/records.h"
#include "guidedump/testing/snapshot_builder.h"
#include "guidedump/testing/worst_case_snapshots.h"

using namespace guidedump;

namespace {

using bytes = std::vector<std::uint8_t>;

// Makes a show from one channel and one program record. The same tmsid goes into both, and
// 1110823200 is both the program's time argument and show_id, so change them together. Callers
// pass only what varies; parts and movie left at their defaults give a plain show.
show_record show_on(std::uint32_t tmsid, const char* name, std::uint32_t flags,
                    const program_texts& texts, const parts_info& parts = {},
                    const movie_info& movie = {}) {
  show_record rs =
      make_show_record(make_channel_record(tmsid, name, "Seed Station", "SEED01"),
                       make_program_record(flags, 1110823200, tmsid, 30, texts, parts, movie));
  rs.channel_id = 1107367200;
  rs.show_id = 1110823200;
  rs.input_source = 3;
  rs.quality = 1;
  rs.flags = 0x02;
  rs.seconds = 1800;
  rs.index_size = 115200;
  rs.mpeg_size = 247500000;
  return rs;
}

// Base for the seeds that need little else. Its header announces no channels, so a caller that
// adds some must also replace the header, as categories_snapshot does with make_header(1).
snapshot_source empty_snapshot() {
  snapshot_source s;
  s.header = make_header(0);
  s.groups = make_group_data({});
  return s;
}

// One channel of each kind and a show of each program shape: plain, movie,
// parts, both.
snapshot_source mixed_snapshot() {
  snapshot_source s;
  s.groups = make_group_data({{0, "Movies"}, {1, "News"}, {3, "Children"}, {5, "Science"}});
  const show_record plain =
      show_on(1001, "KSTV", 0x3, {.title = "Evening Bulletin", .episode = "Monday"});
  show_record movie = show_on(
      1002, "CINEMX", 0x80000031,
      {.title = "Harbour Lights", .description = "A pilot in the fog.", .director = "R. M."}, {},
      {0x40, 35, 1998, 118});
  // Slots 0 and 2 are set and slot 1 is left as built, so the genre list has a gap in it.
  movie.program.fixed_program_record.genre[0] = 131;
  movie.program.fixed_program_record.genre[2] = 200;
  const show_record parts =
      show_on(1003, "TODLR", 0x10043, {.title = "Pip", .episode = "Part One"}, {1, 2});
  const show_record both = show_on(
      1004, "CINEMX", 0x63, {.title = "Long Road", .actor = "A;B", .guest = "G", .producer = "P"},
      {2, 2}, {0x30, 40, 2001, 95});

  guide_channel recurring = make_guide_channel(1, 2, "Evening Bulletin", plain);
  recurring.days_of_week = 0x3E;
  // Bits 1 and 16: the first is "News" in the group data above, the second has no entry there. The
  // other channels use bits 5, 0 and 3, which all have names.
  recurring.category = 0x00010002;
  guide_channel theme =
      make_guide_channel(2, 1, "Astronomy", show_record{}, make_theme_record(0x14, 60, "comet"));
  theme.category = 1u << 5;
  guide_channel single = make_guide_channel(3, 1, "Harbour Lights", movie);
  single.category = 1u;
  guide_channel zone = make_guide_channel(4, 1, "Cartoons", parts);
  zone.days_of_week = 0x40;
  zone.category = 1u << 3;
  s.channels = {recurring, theme, single, zone};
  // The channels claim 2, 1, 1 and 1 shows, five in all, and the shows stand in that order: plain
  // twice for recurring, then both for theme, movie for single and parts for zone.
  // odd_values_snapshot changes shows 0 to 2 and channel 0 by index, so a new order here changes
  // that seed too.
  s.shows = {plain, plain, both, movie, parts};
  s.header = make_header(4, 1);
  return s;
}

// All 32 categories, a bit number past 31 and one on the "Received" bit.
snapshot_source categories_snapshot() {
  snapshot_source s = empty_snapshot();
  // There are 32 entries, but 35 stands where 3 would be and 3 comes last, while 31 has none. 35
  // modulo 32 is 3, so code that masks the bit number puts both names on the same bit.
  s.groups = make_group_data(
      {{0, "c0"},   {1, "c1"},   {2, "c2"},   {35, "c35"},    {4, "c4"},   {5, "c5"},   {6, "c6"},
       {7, "c7"},   {8, "c8"},   {9, "c9"},   {10, "c10"},    {11, "c11"}, {12, "c12"}, {13, "c13"},
       {14, "c14"}, {15, "c15"}, {16, "c16"}, {17, "c17"},    {18, "c18"}, {19, "c19"}, {20, "c20"},
       {21, "c21"}, {22, "c22"}, {23, "c23"}, {24, "c24"},    {25, "c25"}, {26, "c26"}, {27, "c27"},
       {28, "c28"}, {29, "c29"}, {30, "c30"}, {3, "c3 again"}});
  guide_channel gc = make_guide_channel(1, 0, "All categories");
  // Every bit is set, so each entry with a bit below 32 is selected, and so is bit 31, which has
  // no name.
  gc.category = 0xFFFFFFFF;
  s.channels = {gc};
  s.header = make_header(1);
  return s;
}

// A header whose every checked field is off, and flags with every bit set.
snapshot_source odd_header_snapshot() {
  snapshot_source s = mixed_snapshot();
  s.header.version = 0x00030002;
  s.header.struct_size = 40;
  s.header.num_channels_2 = 7;
  // The three offsets agree with the false header size of 40 and with each other: 40, then 40 +
  // 776 = 816, then 816 + 4 * 624 = 3312 for the four channels of mixed_snapshot.
  s.header.group_data_offset = 40;
  s.header.channel_offset = 40 + 776;
  s.header.show_offset = 40 + 776 + 624 * 4;
  s.header.flags = 0xFFFFFFFF;
  return s;
}

// Values the soft checks report and fields with no terminator.
snapshot_source odd_values_snapshot() {
  snapshot_source s = mixed_snapshot();
  s.groups.struct_size = 800;
  s.groups.num_categories = 40;
  s.groups.category_name_offset[1] = 600;
  s.groups.category_names[511] = 'z';
  // With the 'z' above, bytes 500 to 511 are all nonzero, and category 2 is made to start at 500,
  // so its name meets no terminator in them.
  for (int i = 500; i < 511; ++i) s.groups.category_names[i] = 'y';
  s.groups.category_name_offset[2] = 500;

  guide_channel& gc = s.channels[0];
  gc.channel_type = 9;
  gc.quality = 7;
  gc.days_of_week = 0xFF;
  gc.flags = 0xFF;
  // This text and the keywords below are long enough to fill their fields, which leaves no room
  // for a terminator.
  set_text(gc.label, std::string(48, 'L'));
  set_text(gc.theme.keywords, std::string(52, 'K'));
  gc.theme.flags = 0xFFFFFFFF;

  show_record& wrapped = s.shows[0];
  fixed_program_record& fp = wrapped.program.fixed_program_record;
  // The first two lengths alone add up to 300, more than one byte can count. The text is filled
  // with 'x' below, so no zero byte in it ends a string early.
  fp.text_len[0] = 200;
  fp.text_len[1] = 100;
  fp.text_len[7] = 255;
  fp.record_len = 97;
  std::memset(fp.text, 'x', sizeof fp.text);
  wrapped.program.struct_size = 300;
  wrapped.program.isvalid = 2;

  show_record& stray = s.shows[1];
  // The reset must come first, since it would wipe the name byte and the device set after it.
  stray.channel = channel_record{};
  stray.channel.headend_channel.name[3] = 'q';
  stray.channel.headend_channel.device = 27;
  stray.input_source = 9;
  stray.ivs_status = 11;
  stray.flags = 0xFFFFFFFF;

  show_record& valid_but_zero = s.shows[2];
  valid_but_zero.channel.struct_size = 81;
  valid_but_zero.channel.unknown1 = 0;
  // The program's size is zero while its tmsid is not, so the record is neither wholly empty nor
  // well formed.
  valid_but_zero.program.struct_size = 0;
  valid_but_zero.program.fixed_program_record.tmsid = 42;
  set_text(valid_but_zero.channel.headend, "EIGHTCHR");
  set_text(valid_but_zero.channel.headend_channel.name, std::string(16, 'N'));
  set_text(valid_but_zero.channel.headend_channel.description, std::string(32, 'D'));
  return s;
}

// Channels that claim far more shows than the file holds, and a sum that
// does not fit in 32 bits.
snapshot_source huge_claims_snapshot() {
  snapshot_source s = empty_snapshot();
  // The claims add up to 0x100000001, which wraps to 1 in 32 bits, exactly the number of shows
  // present. A reader that adds in 32 bits would find nothing wrong.
  s.channels = {make_guide_channel(1, 0x80000000, "a"), make_guide_channel(1, 0x80000001, "b")};
  s.shows = {show_on(7, "X", 0, {.title = "only one"})};
  s.header = make_header(2);
  return s;
}

// Takes its bytes by value, so the caller's snapshot stays whole for the next cut. A size past the
// end returns everything and never pads with zeros.
bytes cut(bytes b, std::size_t size) {
  b.resize(size < b.size() ? size : b.size());
  return b;
}

}  // namespace

// Builds all the seeds in memory before writing the first. Returns 2 for a wrong argument count
// and 1 at the first failed write, which leaves the later seeds unwritten.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_guidedump_seeds DIRECTORY\n", stderr);
    return 2;
  }
  const std::string directory = argv[1];
  const bytes mixed = build_snapshot(mixed_snapshot());
  bytes trailing = build_snapshot(empty_snapshot());
  trailing.insert(trailing.end(), 100, 0xA5);

  struct seed {
    const char* name;
    bytes content;
  };
  // The cuts depend on the record sizes and must follow any change to them. 808 + 624 + 300 = 1732
  // ends 300 bytes into the second channel, while the cut in a show is counted from the end and
  // drops 544 bytes.
  const seed seeds[] = {
      {"empty.snapshot", build_snapshot(empty_snapshot())},
      {"mixed.snapshot", mixed},
      {"categories.snapshot", build_snapshot(categories_snapshot())},
      {"odd_header.snapshot", build_snapshot(odd_header_snapshot())},
      {"odd_values.snapshot", build_snapshot(odd_values_snapshot())},
      {"huge_claims.snapshot", build_snapshot(huge_claims_snapshot())},
      {"worst_categories.snapshot", build_snapshot(category_heavy_snapshot(2))},
      {"worst_credits.snapshot", build_snapshot(credits_heavy_snapshot(3))},
      {"trailing_bytes.snapshot", trailing},
      {"cut_in_header.snapshot", cut(mixed, 20)},
      {"cut_in_group_data.snapshot", cut(mixed, 500)},
      {"cut_in_channel.snapshot", cut(mixed, 808 + 624 + 300)},
      {"cut_in_show.snapshot", cut(mixed, mixed.size() - 444 - 100)},
      {"cut_last_byte.snapshot", cut(mixed, mixed.size() - 1)},
  };
  for (const seed& s : seeds)
    if (!write_snapshot_file("make_guidedump_seeds", directory + "/" + s.name, s.content)) return 1;
  return 0;
}
