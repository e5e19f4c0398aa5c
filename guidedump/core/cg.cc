// Module "cg": the packed program data inside a program record.
#include "guidedump/core/cg.h"

#include <cstdint>

#include "guidedump/core/soft_check.h"
namespace guidedump {
namespace {

constexpr const char* k_module = "cg";

}  // namespace

// Parts data, 4 bytes at the front of the text area:
//   0 u16 part_number   2 u16 total_parts
int parse_parts_info(orvane::be_cursor& c, parts_info& parts) {
  if (!c.has(4)) return -1;
  parts.part_number = get_u16(c);
  parts.total_parts = get_u16(c);
  return 0;
}

// Movie data, 8 bytes in the text area, after the parts data if any:
//   0 u16 mpaa_rating   2 u16 stars_times_ten   4 u16 year   6 u16 runtime
int parse_movie_info(orvane::be_cursor& c, movie_info& movie) {
  if (!c.has(8)) return -1;
  movie.mpaa_rating = get_u16(c);
  movie.stars_times_ten = get_u16(c);
  movie.year = get_u16(c);
  movie.runtime = get_u16(c);
  return 0;
}

// Packed program data, 256 bytes:
//   0 u32 flags        4 u32 event_time   8 u32 tmsid      12 u16 minutes
//  14 4 x u8 genre    18 u16 record_len  20 8 x u8 text_len
//  28 228 bytes text: the parts data (flag 0x40), the movie data (flag 0x20),
//     then the eight texts, each text_len bytes with its NUL counted.
// text_offset and the end offset are 8-bit values and wrap modulo 256, as the
// recorder computes them; record_len is the 28-byte head plus the used text,
// rounded up to a multiple of 4, or 0 for "not given".
int parse_fixed_program_record(orvane::be_cursor& cursor, fixed_program_record& record, message_sink& messages) {
  if (!cursor.has(k_fixed_program_record_size)) return -1;
  orvane::be_cursor in = cursor;
  fixed_program_record local{};
  fixed_program_record* const prog = &local;

  prog->flags = get_u32(in);
  prog->event_time = get_u32(in);
  prog->tmsid = get_u32(in);
  prog->minutes = get_u16(in);
  for (std::uint8_t& genre : prog->genre) genre = get_u8(in);
  prog->record_len = get_u16(in);
  for (std::uint8_t& length : prog->text_len) length = get_u8(in);
  get_bytes(in, prog->text, sizeof prog->text);

  // The parts and movie data are decoded from the copied text area.
  const auto* const text_start = reinterpret_cast<const std::uint8_t*>(prog->text);
  orvane::be_cursor text(text_start, sizeof prog->text);
  if ((prog->flags & k_program_flag_parts) != 0 && parse_parts_info(text, prog->parts) < 0) return -1;
  if ((prog->flags & k_program_flag_movie) != 0 && parse_movie_info(text, prog->movie) < 0) return -1;

  prog->text_offset[0] = static_cast<std::uint8_t>(text.pos - text_start);
  for (int i = 1; i < 8; ++i) {
    prog->text_offset[i] = static_cast<std::uint8_t>(prog->text_offset[i - 1] + prog->text_len[i - 1]);
  }
  const auto offset = static_cast<std::uint8_t>(prog->text_offset[7] + prog->text_len[7]);
  SOFT_CHECK(messages, prog->record_len == 0 || ((offset + 28 + 3) & 0xfffc) == prog->record_len);

  record = local;
  cursor = in;
  return 0;
}

}  // namespace guidedump
