/*
 * Prints a program record as nested blocks: the outer record opens a block, the fixed record opens
 * another inside it, and parts and movie details open theirs inside that. Each function closes the
 * block it opened before it returns, so the nesting stays balanced. Flag bits in the fixed record
 * decide which optional blocks appear.
 */
#include "guidedump/program_dump.h"

#include "guidedump/dump_writer.h"
#include "guidedump/tables.h"

namespace {

// The texts in the order of text_len.
constexpr const char* k_text_labels[8] = {"Title", "Episode", "Description", "Actor",
                                          "Guest", "Kelmot",  "Producer",    "Director"};
constexpr const char* k_genre_labels[4] = {"Genre 1", "Genre 2", "Genre 3", "Genre 4"};
constexpr std::uint32_t k_flag_movie = 0x20;
constexpr std::uint32_t k_flag_parts = 0x40;

}  // namespace

void dump_program_record(const program_record& prog) {
  // Returns before dump_open, so an invalid record leaves no empty block behind.
  if (prog.isvalid == 0) return;
  dump_open("Program");
  dump_u32("Struct Size", prog.struct_size);
  dump_u32("Unknown1", prog.unknown1);
  dump_u32("Is Valid", prog.isvalid);
  dump_u32("Tuning", prog.tuning);
  dump_fixed_program_record(prog.fixed_program_record);
  dump_close();
}

void dump_fixed_program_record(const fixed_program_record& prog) {
  dump_open("Program");
  dump_flags("Flags", prog.flags, program_flags_table);
  dump_time("Event Time", prog.event_time);
  dump_u32("TMS ID", prog.tmsid);
  dump_u16("Minutes", prog.minutes);
  for (int k = 0; k < 4; ++k) {
    if (prog.genre[k] != 0) dump_enum(k_genre_labels[k], prog.genre[k], genre_table);
  }
  dump_u16("Record Length", prog.record_len);
  // The two bits are tested independently: flags of 0x60 print both blocks, parts first, and flags
  // of 0 print neither.
  if ((prog.flags & k_flag_parts) != 0) dump_parts_info(prog.parts);
  if ((prog.flags & k_flag_movie) != 0) dump_movie_info(prog.movie);
  // A text runs from its offset to its first zero byte, and never past the
  // text area; an offset outside the area gives an empty text.
  constexpr std::size_t area = sizeof prog.text;
  for (int i = 0; i < 8; ++i) {
    // The length only decides whether a text is printed; 0 and 1 both count as no text. How far
    // the text runs is bounded by the space left after its offset, not by this length.
    if (prog.text_len[i] <= 1) continue;
    const std::size_t offset = prog.text_offset[i];
    if (offset < area) {
      dump_string(k_text_labels[i], prog.text + offset, area - offset);
    } else {
      dump_string(k_text_labels[i], "");
    }
  }
  dump_close();
}

void dump_parts_info(const parts_info& parts) {
  dump_open("Parts");
  dump_u16("Part Number", parts.part_number);
  dump_u16("Total Parts", parts.total_parts);
  dump_close();
}

void dump_movie_info(const movie_info& movie) {
  dump_open("Movie");
  dump_flags("MPAA Rating", movie.mpaa_rating, mpaa_rating_table);
  dump_u16("Stars Times Ten", movie.stars_times_ten);
  dump_u16("Year", movie.year);
  dump_u16("Runtime", movie.runtime);
  dump_close();
}
