// Module "guide": the snapshot's header, group data, guide channels, themes,
// show and channel records, and the parsers of the whole snapshot.
#include "guidedump/core/guide.h"

#include <string.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "guidedump/core/messages.h"
#include "guidedump/core/program.h"
#include "guidedump/core/soft_check.h"
namespace guidedump {
namespace {

constexpr const char* k_module = "guide";

// Compared with a channel record that claims to be empty.
constexpr unsigned char lots_of_zeros[sizeof(channel_record)] = {};
static_assert(sizeof(channel_record) == k_channel_record_size, "channel_record must have no padding");

// The bit of a guide channel's category word that the recorder sets for
// received shows; a category with the same bit comes first and wins.
constexpr std::uint32_t k_received_bit = 0x00010000;

}  // namespace

// Guide header, 32 bytes, eight u32:
//   0 version   4 struct_size   8 num_channels_1   12 num_channels_2
//  16 group_data_offset   20 channel_offset   24 show_offset   28 flags
// Only bit 0 of flags has a meaning; the others are dropped on reading. The
// checks' sums wrap in 32 bits, like the recorder's own.
int parse_guide_header(orvane::be_cursor& cursor, guide_header& header, message_sink& messages) {
  if (!cursor.has(k_guide_header_size)) return -1;
  orvane::be_cursor in = cursor;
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

  SOFT_CHECK(messages, h->version == 0x00030001);
  SOFT_CHECK(messages, h->struct_size == 32);
  SOFT_CHECK(messages, h->num_channels_1 == h->num_channels_2);
  SOFT_CHECK(messages, h->group_data_offset == 32);
  SOFT_CHECK(messages, h->channel_offset == h->group_data_offset + 776);
  SOFT_CHECK(messages, h->show_offset == h->group_data_offset + 776 + 624 * h->num_channels_1);

  header = local;
  cursor = in;
  return 0;
}

// Group data, 776 bytes:
//   0 u32 struct_size   4 u32 num_categories
//   8 32 x u32 category_index (bit numbers, taken modulo 32)
// 136 32 x u32 category_name_offset (into category_names)
// 264 512 bytes category_names
// The table gets one row for each category in use (at most the 32 that the arrays hold), then
// "Received", then the end row; its names point into the caller's group data.
int parse_group_data(orvane::be_cursor& cursor, group_data& groups, named_value* category_table,
                     message_sink& messages) {
  if (!cursor.has(k_group_data_size)) return -1;
  orvane::be_cursor in = cursor;
  group_data local{};
  group_data* const gd = &local;

  gd->struct_size = get_u32(in);
  gd->num_categories = get_u32(in);
  for (std::uint32_t& index : gd->category_index) index = get_u32(in);
  for (std::uint32_t& offset : gd->category_name_offset) offset = get_u32(in);
  get_bytes(in, gd->category_names, 512);
  gd->category_names[512] = '\0';

  SOFT_CHECK(messages, gd->struct_size == 776);
  SOFT_CHECK(messages, gd->num_categories <= 32);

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
int parse_headend_channel(orvane::be_cursor& cursor, headend_channel& record) {
  if (!cursor.has(k_headend_channel_size)) return -1;
  orvane::be_cursor in = cursor;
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
int parse_channel_record(orvane::be_cursor& cursor, channel_record& record, message_sink& messages) {
  if (!cursor.has(k_channel_record_size)) return -1;
  orvane::be_cursor in = cursor;
  channel_record local{};
  channel_record* const c = &local;

  c->struct_size = get_u32(in);
  c->unknown1 = get_u32(in);
  c->isvalid = get_u32(in);
  if (parse_headend_channel(in, c->headend_channel) < 0) return -1;
  get_bytes(in, c->headend, sizeof c->headend);
  c->guide_index = get_u32(in);

  if (c->struct_size != 0) {
    SOFT_CHECK(messages, c->struct_size == 80);
    SOFT_CHECK(messages, c->unknown1 == 1);
    SOFT_CHECK(messages, c->isvalid == 1);
  } else if (c->isvalid == 0) {
    SOFT_CHECK(messages, memcmp(c, lots_of_zeros, sizeof *c) == 0);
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
int parse_show_record(orvane::be_cursor& cursor, show_record& record, message_sink& messages) {
  if (!cursor.has(k_show_record_size)) return -1;
  orvane::be_cursor in = cursor;
  show_record local{};
  show_record* const rs = &local;

  rs->channel_id = get_u32(in);
  rs->show_id = get_u32(in);
  rs->input_source = get_u32(in);
  rs->quality = get_u32(in);
  rs->guaranteed = get_u32(in);
  rs->flags = get_u32(in);
  if (parse_channel_record(in, rs->channel, messages) < 0) return -1;
  if (parse_program_record(in, rs->program, messages) < 0) return -1;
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
  SOFT_CHECK(messages, rs->program.fixed_program_record.tmsid == rs->channel.headend_channel.tmsid);

  record = local;
  cursor = in;
  return 0;
}

// Theme record, 64 bytes:
//   0 u32 flags   4 u32 kelmot_id   8 u32 minutes   12 52 bytes keywords
int parse_theme_record(orvane::be_cursor& cursor, theme_record& record) {
  if (!cursor.has(k_theme_record_size)) return -1;
  orvane::be_cursor in = cursor;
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
int parse_guide_channel(orvane::be_cursor& cursor, guide_channel& record, message_sink& messages) {
  if (!cursor.has(k_guide_channel_size)) return -1;
  orvane::be_cursor in = cursor;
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
  if (parse_show_record(in, local.show, messages) < 0) return -1;
  if (parse_theme_record(in, local.theme) < 0) return -1;

  record = local;
  cursor = in;
  return 0;
}

// The two walks that both snapshot parsers share. The cursor is asked once
// how many whole records it holds; those cannot fail to parse.
int parse_channel_section(orvane::be_cursor& cursor, guide_snapshot& ss, std::size_t count, message_sink& messages) {
  const std::size_t whole = std::min(count, cursor.remaining() / k_guide_channel_size);
  for (std::size_t i = 0; i < whole; ++i) parse_guide_channel(cursor, ss.channels.emplace_back(), messages);
  if (whole < count) {
    report_message(messages, message_kind::error, "Error parsing orvane channel %zu", ss.channels.size());
    return -1;
  }
  return 0;
}

int parse_show_run(orvane::be_cursor& cursor, guide_snapshot& ss, std::size_t count, std::size_t numbered_from,
                   message_sink& messages) {
  const std::size_t whole = std::min(count, cursor.remaining() / k_show_record_size);
  for (std::size_t i = 0; i < whole; ++i) parse_show_record(cursor, ss.shows.emplace_back(), messages);
  if (whole < count) {
    report_message(messages, message_kind::error, "Error parsing orvane show %zu",
                   ss.shows.size() - numbered_from);
    return -1;
  }
  return 0;
}

// The whole-file parse. The sections are read back to back from the start; the header's offsets
// are only compared with the position reached, which counts the bytes read from the start of the
// snapshot. The counts in the file are claims: the records are read in pieces of whole records as
// far as the input holds them, and the first record that is missing is the one reported, so a
// snapshot that announces more than it carries costs no more than what it carries.
namespace {

constexpr std::size_t k_channels_per_piece = 256;
constexpr std::size_t k_shows_per_piece = 512;

parse_end end_of_read(read_end end) {
  return end == read_end::read_error ? parse_end::read_error : parse_end::out_of_memory;
}

bool read_failed(read_end end) { return end == read_end::read_error || end == read_end::out_of_memory; }

// How many records of size the rest of a file of size_hint bytes can hold
// after position, at most claimed; 0 when the size is not known.
std::uint64_t records_room(std::uint64_t size_hint, std::uint64_t position, std::size_t size, std::uint64_t claimed) {
  if (size_hint <= position) return 0;
  return std::min(claimed, (size_hint - position) / size);
}

parse_end parse_sections(piece_source& in, guide_snapshot& snapshot, message_sink& messages, std::uint64_t size_hint) {
  guide_snapshot* const ss = &snapshot;
  const std::uint64_t start = 0;
  std::uint64_t p = start;

  read_end end = in.read(k_guide_header_size);
  if (read_failed(end)) return end_of_read(end);
  orvane::be_cursor header(in.bytes());
  if (parse_guide_header(header, ss->guide_header, messages) < 0) {
    report_message(messages, message_kind::error, "Error parsing guide header");
    return parse_end::failed;
  }
  ss->parsed = parsed_through::header;
  p += k_guide_header_size;
  SOFT_CHECK(messages, p == start + ss->guide_header.group_data_offset);

  end = in.read(k_group_data_size);
  if (read_failed(end)) return end_of_read(end);
  orvane::be_cursor groups(in.bytes());
  if (parse_group_data(groups, ss->group_data, ss->category_table, messages) < 0) {
    report_message(messages, message_kind::error, "Error parsing group data");
    return parse_end::failed;
  }
  ss->parsed = parsed_through::group_data;
  p += k_group_data_size;
  SOFT_CHECK(messages, p == start + ss->guide_header.channel_offset);

  const std::uint32_t announced_channels = ss->guide_header.num_channels_1;
  ss->channels.reserve(static_cast<std::size_t>(records_room(size_hint, p, k_guide_channel_size, announced_channels)));
  std::uint64_t stored_sum = 0;
  for (std::size_t done = 0; done < announced_channels;) {
    const std::size_t count = std::min<std::size_t>(k_channels_per_piece, announced_channels - done);
    end = in.read(count * k_guide_channel_size);
    if (read_failed(end)) return end_of_read(end);
    orvane::be_cursor piece(in.bytes());
    const int parsed = parse_channel_section(piece, *ss, count, messages);
    for (std::size_t i = done; i < ss->channels.size(); ++i) stored_sum += ss->channels[i].stored;
    if (parsed < 0) return parse_end::failed;
    done += count;
    p += count * k_guide_channel_size;
  }
  ss->parsed = parsed_through::channel_section;
  SOFT_CHECK(messages, p == start + ss->guide_header.show_offset);

  // The shows are counted in 64 bits, so that a huge sum cannot wrap to a
  // small one.
  ss->shows.reserve(static_cast<std::size_t>(records_room(size_hint, p, k_show_record_size, stored_sum)));
  for (std::uint64_t done = 0; done < stored_sum;) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(k_shows_per_piece, stored_sum - done));
    end = in.read(count * k_show_record_size);
    if (read_failed(end)) return end_of_read(end);
    orvane::be_cursor piece(in.bytes());
    if (parse_show_run(piece, *ss, count, 0, messages) < 0) return parse_end::failed;
    done += count;
  }
  return parse_end::complete;
}

}  // namespace

parse_end parse_snapshot(piece_source& in, guide_snapshot& ss, message_sink& messages, std::uint64_t size_hint) {
  try {
    return parse_sections(in, ss, messages, size_hint);
  } catch (const std::bad_alloc&) {
    return parse_end::out_of_memory;
  }
}

int parse_snapshot(std::span<const std::uint8_t> bytes, guide_snapshot& ss, message_sink& messages) {
  memory_source in(bytes);
  return parse_snapshot(in, ss, messages, bytes.size()) == parse_end::complete ? 0 : -1;
}

void release_snapshot(guide_snapshot& ss) {
  std::vector<guide_channel>().swap(ss.channels);
  std::vector<show_record>().swap(ss.shows);
}

// The standard-input parser. Its stage is ss.stream_state; the channel position, while the shows
// are read, is the header's num_channels_2. Every size asked for comes from the input, so each is
// computed in 64 bits and refused when it does not fit the step's result; the sum of all stored
// values is refused beyond 32 bits. The shows array grows with the shows parsed, never with claims.
namespace {

constexpr std::uint64_t k_largest_section = INT32_MAX;

// The next channel from first on that has shows, or the channel count.
std::size_t next_channel_with_shows(const guide_snapshot& ss, std::size_t first) {
  std::size_t i = first;
  while (i < ss.channels.size() && ss.channels[i].stored == 0) ++i;
  return i;
}

std::int32_t stage_result(guide_snapshot& ss, stream_stage next, std::uint64_t size) {
  ss.stream_state = static_cast<std::uint32_t>(next);
  return static_cast<std::int32_t>(size);
}

// Moves to the shows of channel i, or to the end when there is no such
// channel; returns the size of the next section, or -1 after a message when
// that channel's shows are too many to be asked for at once.
std::int32_t ask_for_shows_of(guide_snapshot& ss, std::size_t i, message_sink& messages) {
  if (i >= ss.channels.size()) {
    ss.guide_header.num_channels_2 = ss.guide_header.num_channels_1;
    return stage_result(ss, stream_stage::done, 0);
  }
  const std::uint32_t stored = ss.channels[i].stored;
  const std::uint64_t size = std::uint64_t{stored} * k_show_record_size;
  if (size > k_largest_section) {
    report_message(messages, message_kind::error,
                   "Show section of channel %zu (%u shows, %llu bytes) is too large to read", i, stored,
                   static_cast<unsigned long long>(size));
    return -1;
  }
  ss.guide_header.num_channels_2 = static_cast<std::uint32_t>(i);
  return stage_result(ss, stream_stage::shows, size);
}

std::int32_t stream_channels(orvane::be_cursor& in, guide_snapshot& ss, message_sink& messages) {
  const std::uint32_t announced = ss.guide_header.num_channels_1;
  ss.channels.reserve(std::min<std::size_t>(announced, in.remaining() / k_guide_channel_size));
  if (parse_channel_section(in, ss, announced, messages) < 0) return -1;
  std::uint64_t stored_sum = 0;
  for (const guide_channel& gc : ss.channels) stored_sum += gc.stored;
  if (stored_sum > UINT32_MAX) {
    report_message(messages, message_kind::error, "Show section of %llu shows in all is too large to read",
                   static_cast<unsigned long long>(stored_sum));
    return -1;
  }
  ss.parsed = parsed_through::channel_section;

  const std::size_t first = next_channel_with_shows(ss, 0);
  for (std::size_t i = 0; i < first; ++i) {
    report_message(messages, message_kind::note, "Skipping channel %d: %ld", static_cast<int>(i),
                   static_cast<long>(ss.channels[i].stored));
  }
  return ask_for_shows_of(ss, first, messages);
}

std::int32_t stream_shows(orvane::be_cursor& in, guide_snapshot& ss, message_sink& messages) {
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
  if (parse_show_run(in, ss, stored, ss.shows.size(), messages) < 0) return -1;
  return ask_for_shows_of(ss, next_channel_with_shows(ss, position + 1), messages);
}

}  // namespace

std::int32_t stream_step(orvane::be_cursor& c, guide_snapshot& snapshot, message_sink& messages) {
  guide_snapshot* const ss = &snapshot;
  switch (static_cast<stream_stage>(ss->stream_state)) {
    case stream_stage::start:
      return stage_result(*ss, stream_stage::header, k_guide_header_size);

    case stream_stage::header:
      if (parse_guide_header(c, ss->guide_header, messages) < 0) {
        report_message(messages, message_kind::error, "Error parsing guide header");
        return -1;
      }
      ss->parsed = parsed_through::header;
      ss->guide_header.num_channels_2 = 0;  // from now on the channel position
      return stage_result(*ss, stream_stage::group_data, k_group_data_size);

    case stream_stage::group_data: {
      if (parse_group_data(c, ss->group_data, ss->category_table, messages) < 0) {
        report_message(messages, message_kind::error, "Error parsing group data");
        return -1;
      }
      ss->parsed = parsed_through::group_data;
      const std::uint32_t channels = ss->guide_header.num_channels_1;
      const std::uint64_t size = std::uint64_t{channels} * k_guide_channel_size;
      if (size > k_largest_section) {
        report_message(messages, message_kind::error,
                       "Channel section of %u channels (%llu bytes) is too large to read", channels,
                       static_cast<unsigned long long>(size));
        return -1;
      }
      // With no channel the parser rests here: nothing more is read.
      return stage_result(*ss, stream_stage::channel_section, size);
    }

    case stream_stage::channel_section:
      // Without channels the parser ended here, having asked for nothing.
      if (ss->guide_header.num_channels_1 != 0) return stream_channels(c, snapshot, messages);
      break;

    case stream_stage::shows:
      if (ss->guide_header.num_channels_2 < ss->channels.size()) return stream_shows(c, snapshot, messages);
      break;  // a position past the channels has nothing left to read

    default:
      break;
  }
  SOFT_CHECK(messages, 0);
  return 0;
}

std::string awaited_section(const guide_snapshot& ss) {
  switch (static_cast<stream_stage>(ss.stream_state)) {
    case stream_stage::header:
      return "guide header";
    case stream_stage::group_data:
      return "group data";
    case stream_stage::channel_section:
      return "channel section";
    default:
      return "show section of channel " + std::to_string(ss.guide_header.num_channels_2);
  }
}

}  // namespace guidedump
