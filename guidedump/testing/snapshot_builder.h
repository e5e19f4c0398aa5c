#pragma once
// Snapshot builder for tests, samples, benchmarks and fuzz seeds: writes the
// in-memory records back to their file form with the cursor's put
// operations, so a fixture is a few readable assignments, not a hex blob.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/be_cursor.h"
#include "guidedump/core/records.h"

namespace guidedump {

// File form of each record; each writes exactly the record's file size.
void put_guide_header(orvane::be_out_cursor& c, const guide_header& h);
void put_group_data(orvane::be_out_cursor& c, const group_data& gd);
void put_guide_channel(orvane::be_out_cursor& c, const guide_channel& gc);
void put_theme_record(orvane::be_out_cursor& c, const theme_record& t);
void put_show_record(orvane::be_out_cursor& c, const show_record& rs);
void put_channel_record(orvane::be_out_cursor& c, const channel_record& cr);
void put_headend_channel(orvane::be_out_cursor& c, const headend_channel& hc);
void put_program_record(orvane::be_out_cursor& c, const program_record& prog);
void put_fixed_program_record(orvane::be_out_cursor& c, const fixed_program_record& prog);

// The bytes of one record, for tests of a single parser.
std::vector<std::uint8_t> bytes_of(const guide_header& h);
std::vector<std::uint8_t> bytes_of(const group_data& gd);
std::vector<std::uint8_t> bytes_of(const guide_channel& gc);
std::vector<std::uint8_t> bytes_of(const show_record& rs);
std::vector<std::uint8_t> bytes_of(const channel_record& cr);
std::vector<std::uint8_t> bytes_of(const program_record& prog);
std::vector<std::uint8_t> bytes_of(const fixed_program_record& prog);
std::vector<std::uint8_t> bytes_of(const theme_record& t);
std::vector<std::uint8_t> bytes_of(const headend_channel& hc);

// A whole snapshot file: the header as given, then the group data, the
// channels and the shows, back to back.
struct snapshot_source {
  guide_header header{};
  group_data groups{};
  std::vector<guide_channel> channels;
  std::vector<show_record> shows;
};
std::vector<std::uint8_t> build_snapshot(const snapshot_source& source);

// Writes bytes to the file path, replacing it. Returns true, or false after
// a message on standard error that begins with the program's name.
bool write_snapshot_file(const char* program, const std::string& path,
                         const std::vector<std::uint8_t>& bytes);

// A header that passes every check for the given number of channels.
guide_header make_header(std::uint32_t num_channels, std::uint32_t flags = 0);

// Group data that passes every check, with the given (bit number, name)
// pairs: at most 32 kept, names packed NUL-terminated in order from offset 0
// (a name that does not fit in the 512-byte area is cut).
group_data make_group_data(std::initializer_list<std::pair<std::uint32_t, std::string>> categories);

// A valid, in-use channel record (struct_size 80, unknown1 1, isvalid 1).
channel_record make_channel_record(std::uint32_t tmsid, const std::string& name,
                                   const std::string& description, const std::string& headend);

// The texts of a program, in the order of text_len.
struct program_texts {
  // Each has a default, so a fixture names only the texts it uses: {.title = "News"}.
  std::string title{}, episode{}, description{}, actor{}, guest{}, kelmot{}, producer{}, director{};
};

// A valid, in-use program record (struct_size 272, unknown1 1, isvalid 1)
// whose text area holds the parts and movie data that flags asks for and
// the texts, with text_len and record_len set to match. The members the
// parser computes (parts, movie, text_offset) are set as it would set them.
// A text that does not fit in the rest of the 228-byte area is cut.
program_record make_program_record(std::uint32_t flags, std::uint32_t event_time,
                                   std::uint32_t tmsid, std::uint16_t minutes,
                                   const program_texts& texts, const parts_info& parts = {},
                                   const movie_info& movie = {});

// A show whose channel and program agree on tmsid.
show_record make_show_record(const channel_record& channel, const program_record& program);

// A guide channel of the given kind (1 Recurring, 2 Theme, 3 Single,
// 4 Zone) whose stored shows follow in the show section; every other field
// is zero.
guide_channel make_guide_channel(std::uint32_t channel_type, std::uint32_t stored,
                                 const std::string& label, const show_record& show = {},
                                 const theme_record& theme = {});

// A theme record with the given search flags, minutes and keywords.
theme_record make_theme_record(std::uint32_t flags, std::uint32_t minutes,
                               const std::string& keywords);

// Copies text into a fixed-size field, NUL-padded (no NUL if it fills the field).
template <std::size_t N>
void set_text(char (&field)[N], const std::string& text) {
  for (std::size_t i = 0; i < N; ++i) field[i] = i < text.size() ? text[i] : '\0';
}

}  // namespace guidedump
