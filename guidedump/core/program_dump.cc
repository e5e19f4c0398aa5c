#include "guidedump/core/program_dump.h"

#include "guidedump/core/dump_writer.h"
#include "guidedump/core/tables.h"

namespace guidedump {

namespace {

// The texts in the order of text_len: their keys, and their labels.
constexpr const char* k_text_keys[8] = {"title", "episode", "description", "actor",
                                        "guest", "kelmot",  "producer",    "director"};
constexpr const char* k_text_labels[8] = {"Title", "Episode", "Description", "Actor",
                                          "Guest", "Kelmot",  "Producer",    "Director"};
constexpr const char* k_genre_labels[4] = {"Genre 1", "Genre 2", "Genre 3", "Genre 4"};

}  // namespace

void dump_program_record(dump_writer& w, const program_record& prog) {
  if (prog.isvalid == 0) {
    w.absent({"program", nullptr});
    return;
  }
  w.open_block({"program", "Program"});
  w.u32({"struct_size", "Struct Size"}, prog.struct_size);
  w.u32({"unknown1", "Unknown1"}, prog.unknown1);
  w.u32({"isvalid", "Is Valid"}, prog.isvalid);
  w.u32({"tuning", "Tuning"}, prog.tuning);
  dump_fixed_program_record(w, prog.fixed_program_record);
  w.close_block();
}

void dump_fixed_program_record(dump_writer& w, const fixed_program_record& prog) {
  w.open_block({"fixed_program_record", "Program"});
  w.flags({"flags", "Flags"}, prog.flags, program_flags_table);
  w.time({"event_time", "Event Time"}, prog.event_time);
  w.u32({"tmsid", "TMS ID"}, prog.tmsid);
  w.u16({"minutes", "Minutes"}, prog.minutes);
  // A code of 0 means none: the listing leaves it out, and the others keep
  // their own numbers.
  w.open_list({"genre", nullptr});
  for (int k = 0; k < 4; ++k) {
    w.enumeration({nullptr, prog.genre[k] != 0 ? k_genre_labels[k] : nullptr}, prog.genre[k],
                  genre_table);
  }
  w.close_list();
  w.u16({"record_len", "Record Length"}, prog.record_len);
  w.open_list({"text_len", nullptr});
  for (const std::uint8_t length : prog.text_len) w.u8({nullptr, nullptr}, length);
  w.close_list();
  if ((prog.flags & k_program_flag_parts) != 0) {
    dump_parts_info(w, prog.parts);
  } else {
    w.absent({"parts", nullptr});
  }
  if ((prog.flags & k_program_flag_movie) != 0) {
    dump_movie_info(w, prog.movie);
  } else {
    w.absent({"movie", nullptr});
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
      w.text(field, prog.text + offset, area - offset);
    } else {
      w.text(field, "", 0);
    }
  }
  w.close_block();
}

void dump_parts_info(dump_writer& w, const parts_info& parts) {
  w.open_block({"parts", "Parts"});
  w.u16({"part_number", "Part Number"}, parts.part_number);
  w.u16({"total_parts", "Total Parts"}, parts.total_parts);
  w.close_block();
}

void dump_movie_info(dump_writer& w, const movie_info& movie) {
  w.open_block({"movie", "Movie"});
  w.flags({"mpaa_rating", "MPAA Rating"}, movie.mpaa_rating, mpaa_rating_table);
  w.u16({"stars_times_ten", "Stars Times Ten"}, movie.stars_times_ten);
  w.u16({"year", "Year"}, movie.year);
  w.u16({"runtime", "Runtime"}, movie.runtime);
  w.close_block();
}

}  // namespace guidedump
