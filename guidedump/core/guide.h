#pragma once
// Parsers of module "guide": the header, the group data, the guide channel,
// theme, show and channel records, the walks of the channel section and of
// a run of shows, and both snapshot parsers: the whole-file parse and the
// standard-input parser.
//
// Each record parser reads its record at the cursor and leaves the cursor
// exactly the record's size further on, returning 0; when fewer bytes remain
// than the record takes it returns -1, reads nothing and leaves both the
// cursor and the record as they were. Odd values are reported to messages.

#include <cstdint>
#include <span>
#include <string>

#include "common/be_cursor.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/piece_source.h"
#include "guidedump/core/records.h"

namespace guidedump {

int parse_guide_header(orvane::be_cursor& c, guide_header& h, message_sink& messages);
// Also builds category_table, whose names point into gd.
int parse_group_data(orvane::be_cursor& c, group_data& gd, named_value* category_table,
                     message_sink& messages);
int parse_guide_channel(orvane::be_cursor& c, guide_channel& gc, message_sink& messages);
int parse_theme_record(orvane::be_cursor& c, theme_record& t);
int parse_show_record(orvane::be_cursor& c, show_record& rs, message_sink& messages);
int parse_channel_record(orvane::be_cursor& c, channel_record& cr, message_sink& messages);
int parse_headend_channel(orvane::be_cursor& c, headend_channel& hc);

// The channel section, or a piece of it: count guide channels appended to
// the snapshot's channels. When the cursor holds fewer, the whole ones are
// appended and the first missing one is reported; returns -1 then, else 0.
int parse_channel_section(orvane::be_cursor& c, guide_snapshot& ss, std::size_t count,
                          message_sink& messages);

// A run of count show records appended to the snapshot's shows. When the
// cursor holds fewer, the whole ones are appended and the first missing one
// is reported, numbered from the show at index numbered_from; returns -1
// then, else 0.
int parse_show_run(orvane::be_cursor& c, guide_snapshot& ss, std::size_t count,
                   std::size_t numbered_from, message_sink& messages);

// What the whole-file parse ended with.
enum class parse_end {
  complete,       // every section the snapshot announces was parsed
  failed,         // a section is cut short; reported, the snapshot holds what was parsed
  read_error,     // the input could not be read; the source holds the error
  out_of_memory,  // the input's pieces or the records did not fit in memory
};

// Parses a whole snapshot from the start of the input, reading it section by
// section and each section in bounded pieces of whole records, so that the
// file's bytes and the parsed records are never both held whole. Only what
// the header and the channels announce is read. size_hint, when not 0, is
// the size the file says it has: records are reserved for what it can hold.
parse_end parse_snapshot(piece_source& in, guide_snapshot& ss, message_sink& messages,
                         std::uint64_t size_hint = 0);

// The same over bytes already in memory. Returns 0, or -1 after reporting
// the section that failed; the snapshot then holds what was parsed.
int parse_snapshot(std::span<const std::uint8_t> bytes, guide_snapshot& ss, message_sink& messages);

// Frees the snapshot's arrays.
void release_snapshot(guide_snapshot& ss);

// The standard-input parser's stages, kept as ss.stream_state. A number
// outside these behaves as done.
enum class stream_stage : std::uint32_t {
  start = 0,            // nothing read yet
  header = 1,           // the 32-byte header awaited
  group_data = 2,       // the 776-byte group data awaited
  channel_section = 3,  // num_channels_1 x 624 bytes awaited
  shows = 4,            // the shows of the channel at the position (num_channels_2) awaited
  done = 5,             // complete: nothing more to read
};

// One step of the standard-input parser: takes the section just read and
// returns the size of the next section, 0 when nothing more is to be read,
// or -1 after reporting a message when the section could not be parsed.
std::int32_t stream_step(orvane::be_cursor& c, guide_snapshot& ss, message_sink& messages);

// The section the standard-input parser awaits, as messages name it
// ("guide header", "group data", "channel section", "show section of
// channel N").
std::string awaited_section(const guide_snapshot& ss);

}  // namespace guidedump
