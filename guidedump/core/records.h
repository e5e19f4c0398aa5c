#pragma once
// The records of a guide snapshot as they are held in memory: plain
// structures with the file's fields in file order, integers in host byte
// order, fixed-width text fields as the file's bytes unchanged.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "guidedump/core/named_value.h"

namespace guidedump {

// The snapshot's 32-byte header.
struct guide_header {
  std::uint32_t version;
  std::uint32_t struct_size;
  std::uint32_t num_channels_1;
  std::uint32_t num_channels_2;
  std::uint32_t group_data_offset;
  std::uint32_t channel_offset;
  std::uint32_t show_offset;
  std::uint32_t flags;  // reduced to bit 0 on reading
};

// The 776-byte category section.
struct group_data {
  std::uint32_t struct_size;
  std::uint32_t num_categories;
  std::uint32_t category_index[32];
  std::uint32_t category_name_offset[32];
  // The file's 512 bytes, then one NUL set by the parser, so that a name
  // running to the end of the area still ends inside the array.
  char category_names[512 + 1];
};

// The arrays of the group data hold 32 entries: a larger num_categories is
// taken as 32 for the table's rows and the listing's category lines.
constexpr std::uint32_t k_max_categories = 32;
inline std::uint32_t used_categories(const group_data& gd) {
  return gd.num_categories < k_max_categories ? gd.num_categories : k_max_categories;
}

// The name of category i: from its offset to the first NUL, or to the end of
// the area; an offset of 512 or more gives an empty name. Needs the NUL at
// category_names[512], which parsing sets and value-initialisation gives.
inline const char* category_name(const group_data& gd, std::uint32_t i) {
  const std::uint32_t offset = gd.category_name_offset[i];
  return offset < 512 ? gd.category_names + offset : gd.category_names + 512;
}

// Rows of a category table: at most 32 categories, "Received", the end row.
constexpr int k_category_table_rows = k_max_categories + 2;

// 56 bytes in the file.
struct headend_channel {
  std::uint32_t tmsid;
  std::uint16_t tuning;
  std::uint8_t device;
  std::uint8_t service_tier;
  char name[16];
  char description[32];
};

// 80 bytes in the file; an all-zero record in the file is an all-zero
// structure (no padding), which the empty-record check relies on.
struct channel_record {
  std::uint32_t struct_size;
  std::uint32_t unknown1;
  std::uint32_t isvalid;
  struct headend_channel headend_channel;
  char headend[8];
  std::uint32_t guide_index;
};

struct parts_info {
  std::uint16_t part_number;
  std::uint16_t total_parts;
};

struct movie_info {
  std::uint16_t mpaa_rating;
  std::uint16_t stars_times_ten;
  std::uint16_t year;
  std::uint16_t runtime;
};

// Program flag bits that the XMLTV form has a place for.
constexpr std::uint32_t k_program_flag_closed_captioned = 0x1;
constexpr std::uint32_t k_program_flag_stereo = 0x2;
constexpr std::uint32_t k_program_flag_repeat = 0x4;

// The program flag bits that also say what the text area begins with.
constexpr std::uint32_t k_program_flag_movie = 0x20;  // movie_info, 8 bytes
constexpr std::uint32_t k_program_flag_parts = 0x40;  // parts_info, 4 bytes, before any movie_info

// 256 bytes in the file, then three members computed while parsing.
struct fixed_program_record {
  std::uint32_t flags;
  std::uint32_t event_time;
  std::uint32_t tmsid;
  std::uint16_t minutes;
  std::uint8_t genre[4];
  std::uint16_t record_len;
  std::uint8_t text_len[8];
  char text[228];
  struct parts_info parts;      // decoded only when flags has k_program_flag_parts
  struct movie_info movie;      // decoded only when flags has k_program_flag_movie
  std::uint8_t text_offset[8];  // where each text begins in text, modulo 256
};

// 272 bytes in the file.
struct program_record {
  std::uint32_t struct_size;
  std::uint32_t unknown1;
  std::uint32_t isvalid;
  std::uint32_t tuning;
  struct fixed_program_record fixed_program_record;
};

// 444 bytes in the file.
struct show_record {
  std::uint32_t channel_id;
  std::uint32_t show_id;
  std::uint32_t input_source;
  std::uint32_t quality;
  std::uint32_t guaranteed;
  std::uint32_t flags;
  struct channel_record channel;
  struct program_record program;
  std::uint32_t ivs_status;
  std::uint32_t remote_guide_id;
  std::uint32_t download_id;
  std::uint32_t times_sent;
  std::uint32_t seconds;
  std::uint32_t gop_count;
  std::uint32_t gop_highest_seen;
  std::uint32_t gop_last_seen;
  std::uint32_t checkpointed;
  std::uint32_t intact;
  std::uint32_t upgrade_flag;
  std::uint32_t instance;
  std::uint16_t unused1;
  std::uint8_t padding_before;
  std::uint8_t padding_after;
  std::uint64_t index_size;
  std::uint64_t mpeg_size;
};

// 64 bytes in the file.
struct theme_record {
  std::uint32_t flags;
  std::uint32_t kelmot_id;
  std::uint32_t minutes;
  char keywords[52];
};

// 624 bytes in the file. Its padding pair is after, then before.
struct guide_channel {
  std::uint32_t channel_type;
  std::uint32_t quality;
  std::uint64_t space_allocated;
  std::uint32_t keep;
  std::uint32_t stored;
  std::uint8_t days_of_week;
  std::uint8_t after_padding;
  std::uint8_t before_padding;
  std::uint8_t flags;
  std::uint32_t category;
  std::uint32_t channel_id;
  std::uint32_t unknown1;
  std::uint32_t unknown2;
  std::uint32_t unknown3;
  std::uint32_t unknown4;
  std::uint32_t unknown5;
  std::uint32_t unknown6;
  std::uint32_t unknown7;
  std::uint32_t seconds_reserved;
  char label[48];
  struct show_record show;
  struct theme_record theme;
};

// Sizes of the records in the file.
constexpr std::size_t k_guide_header_size = 32;
constexpr std::size_t k_group_data_size = 776;
constexpr std::size_t k_guide_channel_size = 624;
constexpr std::size_t k_show_record_size = 444;
constexpr std::size_t k_channel_record_size = 80;
constexpr std::size_t k_headend_channel_size = 56;
constexpr std::size_t k_program_record_size = 272;
constexpr std::size_t k_fixed_program_record_size = 256;
constexpr std::size_t k_theme_record_size = 64;

// How far parsing got: the sections parsed whole, in file order. A
// section after them was never read, except the one that follows the group
// data or the channel section, which parsing began.
enum class parsed_through : std::uint32_t {
  nothing = 0,
  header = 1,
  group_data = 2,
  channel_section = 3,
};

// A parsed snapshot. A value-initialised snapshot is empty: every field
// zero, no array elements, nothing parsed. The snapshot owns its arrays, which hold exactly
// the records parsed, in file order; the category table's names point into
// its own group_data, so a snapshot is neither copied nor moved once parsed.
struct guide_snapshot {
  struct guide_header guide_header;
  struct group_data group_data;
  named_value category_table[k_category_table_rows];
  std::vector<guide_channel> channels;
  std::vector<show_record> shows;
  std::uint32_t stream_state;  // the standard-input parser's stream_stage
  parsed_through parsed;

  guide_snapshot()
      : guide_header{},
        group_data{},
        category_table{},
        stream_state(0),
        parsed(parsed_through::nothing) {}
  guide_snapshot(const guide_snapshot&) = delete;
  guide_snapshot& operator=(const guide_snapshot&) = delete;
};

}  // namespace guidedump
