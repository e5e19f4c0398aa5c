// Module "guide": the snapshot's header, group data, guide channels, themes,
// show and channel records, and the parsers of the whole snapshot.
#include "guidedump/guide.h"

#include <string.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "guidedump/program.h"
#include "guidedump/soft_check.h"

namespace {

constexpr const char* k_module = "guide";

// Compared with a channel record that claims to be empty.
constexpr unsigned char lots_of_zeros[sizeof(channel_record)] = {};
static_assert(sizeof(channel_record) == k_channel_record_size, "channel_record must have no padding");

// The bit of a guide channel's category word that the recorder sets for
// received shows; a category with the same bit comes first and wins.
constexpr std::uint32_t k_received_bit = 0x00010000;

std::uintptr_t address_of(const std::uint8_t* position) { return reinterpret_cast<std::uintptr_t>(position); }

}  // namespace

// Guide header, 32 bytes, eight u32:
//   0 version   4 struct_size   8 num_channels_1   12 num_channels_2
//  16 group_data_offset   20 channel_offset   24 show_offset   28 flags
// Only bit 0 of flags has a meaning; the others are dropped on reading. The
// checks' sums wrap in 32 bits, like the recorder's own.
int parse_guide_header(be_cursor& cursor, guide_header& header) {
  if (!cursor.has(k_guide_header_size)) return -1;
  be_cursor in = cursor;
  guide_header local{};
  guide_header* const h = &local;

  h->version = get_u32(in);
  h->struct_size = get_u32(in);
  h->num_channels_1 = get_u32(in);
  h->num_channels_2 = get_u32(in);
  h->group_data_offset = get_u32(in);
  h->channel_offset = get_u32(in);
  h->show_offset = get_u32(in);
  h->flags = get_u32(in) & 1;

  SOFT_CHECK(h->version == 0x00030001);
  SOFT_CHECK(h->struct_size == 32);
  SOFT_CHECK(h->num_channels_1 == h->num_channels_2);
  SOFT_CHECK(h->group_data_offset == 32);
  SOFT_CHECK(h->channel_offset == h->group_data_offset + 776);
  SOFT_CHECK(h->show_offset == h->group_data_offset + 776 + 624 * h->num_channels_1);

  header = local;
  cursor = in;
  return 0;
}

// Group data, 776 bytes:
//   0 u32 struct_size   4 u32 num_categories
//   8 32 x u32 category_index (bit numbers, taken modulo 32)
// 136 32 x u32 category_name_offset (into category_names)
// 264 512 bytes category_names
// The table gets one row for each category in use (at most the 32 that the
// arrays hold), then "Received", then the end row; its names point into
// the caller's group data.
int parse_group_data(be_cursor& cursor, group_data& groups, named_value* category_table) {
  if (!cursor.has(k_group_data_size)) return -1;
  be_cursor in = cursor;
  group_data local{};
  group_data* const gd = &local;

  gd->struct_size = get_u32(in);
  gd->num_categories = get_u32(in);
  for (std::uint32_t& index : gd->category_index) index = get_u32(in);
  for (std::uint32_t& offset : gd->category_name_offset) offset = get_u32(in);
  get_bytes(in, gd->category_names, 512);
  gd->category_names[512] = '\0';

  SOFT_CHECK(gd->struct_size == 776);
  SOFT_CHECK(gd->num_categories <= 32);

  groups = local;
  cursor = in;

  const std::uint32_t used = used_categories(groups);
  for (std::uint32_t i = 0; i < used; ++i) {
    category_table[i] = {1u << (groups.category_index[i] & 31), category_name(groups, i)};
  }
  category_table[used] = {k_received_bit, "Received"};
  category_table[used + 1] = {0xFFFFFFFF, nullptr};
  return 0;
}

// Headend channel, 56 bytes:
//   0 u32 tmsid   4 u16 tuning   6 u8 device   7 u8 service_tier
//   8 16 bytes name   24 32 bytes description
int parse_headend_channel(be_cursor& cursor, headend_channel& record) {
  if (!cursor.has(k_headend_channel_size)) return -1;
  be_cursor in = cursor;
  headend_channel local{};

  local.tmsid = get_u32(in);
  local.tuning = get_u16(in);
  local.device = get_u8(in);
  local.service_tier = get_u8(in);
  get_bytes(in, local.name, sizeof local.name);
  get_bytes(in, local.description, sizeof local.description);

  record = local;
  cursor = in;
  return 0;
}

// Channel record, 80 bytes:
//   0 u32 struct_size   4 u32 unknown1   8 u32 isvalid
//  12 56 bytes headend_channel   68 8 bytes headend   76 u32 guide_index
// A record in use has struct_size 80, unknown1 1 and isvalid 1; an empty one
// (struct_size and isvalid 0) must be zero throughout.
int parse_channel_record(be_cursor& cursor, channel_record& record) {
  if (!cursor.has(k_channel_record_size)) return -1;
  be_cursor in = cursor;
  channel_record local{};
  channel_record* const c = &local;

  c->struct_size = get_u32(in);
  c->unknown1 = get_u32(in);
  c->isvalid = get_u32(in);
  if (parse_headend_channel(in, c->headend_channel) < 0) return -1;
  get_bytes(in, c->headend, sizeof c->headend);
  c->guide_index = get_u32(in);

  if (c->struct_size != 0) {
    SOFT_CHECK(c->struct_size == 80);
    SOFT_CHECK(c->unknown1 == 1);
    SOFT_CHECK(c->isvalid == 1);
  } else if (c->isvalid == 0) {
    SOFT_CHECK(memcmp(c, lots_of_zeros, sizeof *c) == 0);
  }

  record = local;
  cursor = in;
  return 0;
}

// Show record, 444 bytes:
//   0 u32 channel_id   4 u32 show_id   8 u32 input_source   12 u32 quality
//  16 u32 guaranteed  20 u32 flags
//  24 80 bytes channel (channel_record)   104 272 bytes program (program_record)
// 376 12 x u32: ivs_status, remote_guide_id, download_id, times_sent, seconds,
//     gop_count, gop_highest_seen, gop_last_seen, checkpointed, intact,
//     upgrade_flag, instance
// 424 u16 unused1   426 u8 padding_before   427 u8 padding_after
// 428 u64 index_size   436 u64 mpeg_size
int parse_show_record(be_cursor& cursor, show_record& record) {
  if (!cursor.has(k_show_record_size)) return -1;
  be_cursor in = cursor;
  show_record local{};
  show_record* const rs = &local;

  rs->channel_id = get_u32(in);
  rs->show_id = get_u32(in);
  rs->input_source = get_u32(in);
  rs->quality = get_u32(in);
  rs->guaranteed = get_u32(in);
  rs->flags = get_u32(in);
  if (parse_channel_record(in, rs->channel) < 0) return -1;
  if (parse_program_record(in, rs->program) < 0) return -1;
  rs->ivs_status = get_u32(in);
  rs->remote_guide_id = get_u32(in);
  rs->download_id = get_u32(in);
  rs->times_sent = get_u32(in);
  rs->seconds = get_u32(in);
  rs->gop_count = get_u32(in);
  rs->gop_highest_seen = get_u32(in);
  rs->gop_last_seen = get_u32(in);
  rs->checkpointed = get_u32(in);
  rs->intact = get_u32(in);
  rs->upgrade_flag = get_u32(in);
  rs->instance = get_u32(in);
  rs->unused1 = get_u16(in);
  rs->padding_before = get_u8(in);
  rs->padding_after = get_u8(in);
  rs->index_size = get_u64(in);
  rs->mpeg_size = get_u64(in);

  // Made whatever the two records hold: two empty records agree on 0.
  SOFT_CHECK(rs->program.fixed_program_record.tmsid == rs->channel.headend_channel.tmsid);

  record = local;
  cursor = in;
  return 0;
}

// Theme record, 64 bytes:
//   0 u32 flags   4 u32 kelmot_id   8 u32 minutes   12 52 bytes keywords
int parse_theme_record(be_cursor& cursor, theme_record& record) {
  if (!cursor.has(k_theme_record_size)) return -1;
  be_cursor in = cursor;
  theme_record local{};

  local.flags = get_u32(in);
  local.kelmot_id = get_u32(in);
  local.minutes = get_u32(in);
  get_bytes(in, local.keywords, sizeof local.keywords);

  record = local;
  cursor = in;
  return 0;
}

// Guide channel, 624 bytes:
//   0 u32 channel_type   4 u32 quality   8 u64 space_allocated   16 u32 keep
//  20 u32 stored (this channel's shows in the show section)
//  24 u8 days_of_week   25 u8 after_padding   26 u8 before_padding   27 u8 flags
//  28 10 x u32: category, channel_id, unknown1 to unknown7, seconds_reserved
//  68 48 bytes label   116 444 bytes show (show_record)   560 64 bytes theme
int parse_guide_channel(be_cursor& cursor, guide_channel& record) {
  if (!cursor.has(k_guide_channel_size)) return -1;
  be_cursor in = cursor;
  guide_channel local{};

  local.channel_type = get_u32(in);
  local.quality = get_u32(in);
  local.space_allocated = get_u64(in);
  local.keep = get_u32(in);
  local.stored = get_u32(in);
  local.days_of_week = get_u8(in);
  local.after_padding = get_u8(in);
  local.before_padding = get_u8(in);
  local.flags = get_u8(in);
  local.category = get_u32(in);
  local.channel_id = get_u32(in);
  local.unknown1 = get_u32(in);
  local.unknown2 = get_u32(in);
  local.unknown3 = get_u32(in);
  local.unknown4 = get_u32(in);
  local.unknown5 = get_u32(in);
  local.unknown6 = get_u32(in);
  local.unknown7 = get_u32(in);
  local.seconds_reserved = get_u32(in);
  get_bytes(in, local.label, sizeof local.label);
  if (parse_show_record(in, local.show) < 0) return -1;
  if (parse_theme_record(in, local.theme) < 0) return -1;

  record = local;
  cursor = in;
  return 0;
}

// The sections are read back to back from the start; the header's offsets
// are only compared with the position reached. The counts in the file are
// claims: the arrays never hold more records than the bytes left can hold,
// so a snapshot that announces more than it carries costs no more memory
// than its size, and the first record that is missing is the one reported.
int parse_snapshot(be_cursor& c, guide_snapshot& snapshot) {
  guide_snapshot* const ss = &snapshot;
  be_cursor in = c;
  const std::uintptr_t start = address_of(in.pos);

  if (parse_guide_header(in, ss->guide_header) < 0) {
    print_message("Error parsing guide header\n");
    return -1;
  }
  std::uintptr_t p = address_of(in.pos);
  SOFT_CHECK(p == start + ss->guide_header.group_data_offset);

  if (parse_group_data(in, ss->group_data, ss->category_table) < 0) {
    print_message("Error parsing group data\n");
    return -1;
  }
  p = address_of(in.pos);
  SOFT_CHECK(p == start + ss->guide_header.channel_offset);

  // show_count sums the channels' stored values in 32 bits, as the listing
  // shows it when the channel section fails; the show section itself is
  // counted in 64 bits so that a huge sum cannot wrap to a small one.
  ss->show_count = 0;
  std::uint64_t stored_sum = 0;
  const std::uint32_t announced_channels = ss->guide_header.num_channels_1;
  const std::size_t channel_room = in.remaining() / k_guide_channel_size;
  const std::size_t channel_total = std::min<std::size_t>(announced_channels, channel_room);
  ss->channels.resize(channel_total);
  for (std::size_t i = 0; i < channel_total; ++i) {
    if (parse_guide_channel(in, ss->channels[i]) < 0) {
      ss->channels.resize(i);
      print_message("Error parsing orvane channel %zu\n", i);
      return -1;
    }
    ss->show_count += ss->channels[i].stored;
    stored_sum += ss->channels[i].stored;
  }
  if (channel_total < announced_channels) {
    print_message("Error parsing orvane channel %zu\n", channel_total);
    return -1;
  }

  p = address_of(in.pos);
  SOFT_CHECK(p == start + ss->guide_header.show_offset);

  const std::uint64_t show_room = std::min<std::uint64_t>(in.remaining() / k_show_record_size, UINT32_MAX);
  const auto show_total = static_cast<std::size_t>(std::min(stored_sum, show_room));
  ss->shows.resize(show_total);
  ss->show_count = static_cast<std::uint32_t>(show_total);
  for (std::size_t j = 0; j < show_total; ++j) {
    if (parse_show_record(in, ss->shows[j]) < 0) {
      ss->shows.resize(j);
      ss->show_count = static_cast<std::uint32_t>(j);
      print_message("Error parsing orvane show %zu\n", j);
      return -1;
    }
  }
  if (show_total < stored_sum) {
    print_message("Error parsing orvane show %zu\n", show_total);
    return -1;
  }
  return 0;
}

void release_snapshot(guide_snapshot& ss) {
  std::vector<guide_channel>().swap(ss.channels);
  std::vector<show_record>().swap(ss.shows);
}

// The standard-input parser. Its state is ss.stream_state:
//   0 nothing read yet            -> asks for the 32-byte header
//   1 header awaited              -> asks for the 776-byte group data
//   2 group data awaited          -> asks for num_channels_1 x 624 bytes
//   3 channel section awaited     -> asks for the first channel's shows
//   4 shows of the channel at the position (num_channels_2) awaited
//   5 complete (or any other number): asks for nothing
// Every size asked for comes from the input, so each is computed in 64 bits
// and refused when it does not fit the step's result; the sum of all stored
// values is refused when it does not fit show_count. The shows array grows
// with the shows parsed, never with what the channels claim.
namespace {

constexpr std::uint32_t k_stream_start = 0;
constexpr std::uint32_t k_stream_header = 1;
constexpr std::uint32_t k_stream_group_data = 2;
constexpr std::uint32_t k_stream_channels = 3;
constexpr std::uint32_t k_stream_shows = 4;
constexpr std::uint32_t k_stream_done = 5;

constexpr std::uint64_t k_largest_section = INT32_MAX;

// The next channel from first on that has shows, or the channel count.
std::size_t next_channel_with_shows(const guide_snapshot& ss, std::size_t first) {
  std::size_t i = first;
  while (i < ss.channels.size() && ss.channels[i].stored == 0) ++i;
  return i;
}

// Moves to the shows of channel i, or to the end when there is no such
// channel; returns the size of the next section, or -1 after a message when
// that channel's shows are too many to be asked for at once.
std::int32_t ask_for_shows_of(guide_snapshot& ss, std::size_t i) {
  if (i >= ss.channels.size()) {
    ss.guide_header.num_channels_2 = ss.guide_header.num_channels_1;
    ss.stream_state = k_stream_done;
    return 0;
  }
  const std::uint32_t stored = ss.channels[i].stored;
  const std::uint64_t size = std::uint64_t{stored} * k_show_record_size;
  if (size > k_largest_section) {
    print_message("Show section of channel %zu (%u shows, %llu bytes) is too large to read\n", i, stored,
                 static_cast<unsigned long long>(size));
    return -1;
  }
  ss.guide_header.num_channels_2 = static_cast<std::uint32_t>(i);
  ss.stream_state = k_stream_shows;
  return static_cast<std::int32_t>(size);
}

std::int32_t stream_channels(be_cursor& in, guide_snapshot& ss) {
  // Sized by the section that has arrived, so a short one cannot make the
  // claim cost memory; dump_stream always hands over the whole section.
  const std::uint32_t announced = ss.guide_header.num_channels_1;
  const std::size_t total = std::min<std::size_t>(announced, in.remaining() / k_guide_channel_size);
  ss.channels.assign(total, guide_channel{});
  std::uint64_t stored_sum = 0;
  for (std::size_t i = 0; i < total; ++i) {
    if (parse_guide_channel(in, ss.channels[i]) < 0) {
      ss.channels.resize(i);
      print_message("Error parsing orvane channel %zu\n", i);
      return -1;
    }
    stored_sum += ss.channels[i].stored;
  }
  if (total < announced) {
    print_message("Error parsing orvane channel %zu\n", total);
    return -1;
  }
  if (stored_sum > UINT32_MAX) {
    print_message("Show section of %llu shows in all is too large to read\n",
                 static_cast<unsigned long long>(stored_sum));
    return -1;
  }

  const std::size_t first = next_channel_with_shows(ss, 0);
  for (std::size_t i = 0; i < first; ++i) {
    print_message("Skipping channel %d: %ld\n", static_cast<int>(i), static_cast<long>(ss.channels[i].stored));
  }
  return ask_for_shows_of(ss, first);
}

std::int32_t stream_shows(be_cursor& in, guide_snapshot& ss) {
  const std::size_t position = ss.guide_header.num_channels_2;
  const std::uint32_t stored = ss.channels[position].stored;
  // Room for the shows of this channel's section. The array grows to at most
  // four times what it holds, so that many small channels do not copy it
  // once each, and never beyond what the channels still claim, so that an
  // honest snapshot gets no slack; a claim alone never makes it grow.
  const std::size_t arrived = std::min<std::size_t>(stored, in.remaining() / k_show_record_size);
  const std::size_t needed = ss.shows.size() + arrived;
  if (needed > ss.shows.capacity()) {
    std::size_t claimed = ss.shows.size();
    for (std::size_t i = position; i < ss.channels.size(); ++i) claimed += ss.channels[i].stored;
    ss.shows.reserve(std::max(needed, std::min(claimed, 4 * ss.shows.capacity())));
  }
  for (std::uint32_t k = 0; k < stored; ++k) {
    ss.shows.emplace_back();
    if (parse_show_record(in, ss.shows.back()) < 0) {
      ss.shows.pop_back();
      print_message("Error parsing orvane show %u\n", k);
      return -1;
    }
    ++ss.show_count;
  }
  return ask_for_shows_of(ss, next_channel_with_shows(ss, position + 1));
}

}  // namespace

std::int32_t stream_step(be_cursor& c, guide_snapshot& snapshot) {
  guide_snapshot* const ss = &snapshot;
  switch (ss->stream_state) {
    case k_stream_start:
      ss->stream_state = k_stream_header;
      return static_cast<std::int32_t>(k_guide_header_size);

    case k_stream_header:
      if (parse_guide_header(c, ss->guide_header) < 0) {
        print_message("Error parsing guide header\n");
        return -1;
      }
      ss->guide_header.num_channels_2 = 0;  // from now on the channel position
      ss->show_count = 0;
      ss->stream_state = k_stream_group_data;
      return static_cast<std::int32_t>(k_group_data_size);

    case k_stream_group_data: {
      if (parse_group_data(c, ss->group_data, ss->category_table) < 0) {
        print_message("Error parsing group data\n");
        return -1;
      }
      const std::uint32_t channels = ss->guide_header.num_channels_1;
      const std::uint64_t size = std::uint64_t{channels} * k_guide_channel_size;
      if (size > k_largest_section) {
        print_message("Channel section of %u channels (%llu bytes) is too large to read\n", channels,
                     static_cast<unsigned long long>(size));
        return -1;
      }
      // With no channel the parser rests here: nothing more is read.
      ss->stream_state = k_stream_channels;
      return static_cast<std::int32_t>(size);
    }

    case k_stream_channels:
      // Without channels the parser ended here, having asked for nothing.
      if (ss->guide_header.num_channels_1 != 0) return stream_channels(c, snapshot);
      break;

    case k_stream_shows:
      if (ss->guide_header.num_channels_2 < ss->channels.size()) return stream_shows(c, snapshot);
      break;  // a position past the channels has nothing left to read

    default:
      break;
  }
  SOFT_CHECK(0);
  return 0;
}
