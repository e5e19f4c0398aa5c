#include "guidedump/core/program_dump.h"

#include "guidedump/core/dump_writer.h"
#include "guidedump/core/tables.h"

namespace {

// The texts in the order of text_len: their keys, and their labels.
constexpr const char* k_text_keys[8] = {"title", "episode", "description", "actor",
                                        "guest", "kelmot",  "producer",    "director"};
constexpr const char* k_text_labels[8] = {"Title", "Episode", "Description", "Actor",
                                          "Guest", "Kelmot",  "Producer",    "Director"};
constexpr const char* k_genre_labels[4] = {"Genre 1", "Genre 2", "Genre 3", "Genre 4"};

}  // namespace

void dump_program_record(const program_record& prog) {
  if (prog.isvalid == 0) {
    dump_absent({"program", nullptr});
    return;
  }
  dump_open({"program", "Program"});
  dump_u32({"struct_size", "Struct Size"}, prog.struct_size);
  dump_u32({"unknown1", "Unknown1"}, prog.unknown1);
  dump_u32({"isvalid", "Is Valid"}, prog.isvalid);
  dump_u32({"tuning", "Tuning"}, prog.tuning);
  dump_fixed_program_record(prog.fixed_program_record);
  dump_close();
}

void dump_fixed_program_record(const fixed_program_record& prog) {
  dump_open({"fixed_program_record", "Program"});
  dump_flags({"flags", "Flags"}, prog.flags, program_flags_table);
  dump_time({"event_time", "Event Time"}, prog.event_time);
  dump_u32({"tmsid", "TMS ID"}, prog.tmsid);
  dump_u16({"minutes", "Minutes"}, prog.minutes);
  // A code of 0 means none: the listing leaves it out, and the others keep
  // their own numbers.
  dump_open_list({"genre", nullptr});
  for (int k = 0; k < 4; ++k) {
    dump_enum({nullptr, prog.genre[k] != 0 ? k_genre_labels[k] : nullptr}, prog.genre[k], genre_table);
  }
  dump_close_list();
  dump_u16({"record_len", "Record Length"}, prog.record_len);
  dump_open_list({"text_len", nullptr});
  for (const std::uint8_t length : prog.text_len) dump_u8({nullptr, nullptr}, length);
  dump_close_list();
  if ((prog.flags & k_program_flag_parts) != 0) {
    dump_parts_info(prog.parts);
  } else {
    dump_absent({"parts", nullptr});
  }
  if ((prog.flags & k_program_flag_movie) != 0) {
    dump_movie_info(prog.movie);
  } else {
    dump_absent({"movie", nullptr});
  }
  // A text runs from its offset to its first zero byte, and never past the
  // text area; an offset outside the area gives an empty text. A text of
  // length 0 or 1 is empty, and the listing leaves it out.
  constexpr std::size_t area = sizeof prog.text;
  for (int i = 0; i < 8; ++i) {
    const bool listed = prog.text_len[i] > 1;
    const std::size_t offset = prog.text_offset[i];
    const dump_field field{k_text_keys[i], listed ? k_text_labels[i] : nullptr};
    if (listed && offset < area) {
      dump_string(field, prog.text + offset, area - offset);
    } else {
      dump_string(field, "", 0);
    }
  }
  dump_close();
}

void dump_parts_info(const parts_info& parts) {
  dump_open({"parts", "Parts"});
  dump_u16({"part_number", "Part Number"}, parts.part_number);
  dump_u16({"total_parts", "Total Parts"}, parts.total_parts);
  dump_close();
}

void dump_movie_info(const movie_info& movie) {
  dump_open({"movie", "Movie"});
  dump_flags({"mpaa_rating", "MPAA Rating"}, movie.mpaa_rating, mpaa_rating_table);
  dump_u16({"stars_times_ten", "Stars Times Ten"}, movie.stars_times_ten);
  dump_u16({"year", "Year"}, movie.year);
  dump_u16({"runtime", "Runtime"}, movie.runtime);
  dump_close();
}
