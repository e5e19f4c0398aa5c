/*
 * Walks a program record and hands its fields, in a fixed order, to a dump_writer. The record's
 * dump calls the one for the packed data, which calls the parts and movie dumps when the flags
 * announce them, so the blocks nest. A field whose second name is null leaves no line in the
 * listing, yet its value is still handed to the writer. What is missing is passed on as well,
 * through absent, an unlabelled field or an empty text.
 */
#include "guidedump/core/program_dump.h"

#include "guidedump/core/dump_writer.h"
#include "guidedump/core/tables.h"

namespace guidedump {

namespace {

// The texts in the order of text_len, listed and not.
constexpr dump_field k_text_fields[8] = {field<"title", "Title">,
                                         field<"episode", "Episode">,
                                         field<"description", "Description">,
                                         field<"actor", "Actor">,
                                         field<"guest", "Guest">,
                                         field<"kelmot", "Kelmot">,
                                         field<"producer", "Producer">,
                                         field<"director", "Director">};
// Must match the table above index for index, since the same i picks from either one.
constexpr dump_field k_unlisted_text_fields[8] = {
    field<"title", nullptr>,    field<"episode", nullptr>, field<"description", nullptr>,
    field<"actor", nullptr>,    field<"guest", nullptr>,   field<"kelmot", nullptr>,
    field<"producer", nullptr>, field<"director", nullptr>};
// The number in a label is the position plus 1: codes {0, 5, 0, 200} are listed as Genre 2 and
// Genre 4.
constexpr dump_field k_genre_fields[4] = {field<nullptr, "Genre 1">, field<nullptr, "Genre 2">,
                                          field<nullptr, "Genre 3">, field<nullptr, "Genre 4">};

}  // namespace

void dump_program_record(dump_writer& w, const program_record& prog) {
  // Only zero counts as not valid; a value of 2 is dumped like 1.
  if (prog.isvalid == 0) {
    w.absent(field<"program", nullptr>);
    return;
  }
  w.open_block(field<"program", "Program">);
  w.u32(field<"struct_size", "Struct Size">, prog.struct_size);
  w.u32(field<"unknown1", "Unknown1">, prog.unknown1);
  w.u32(field<"isvalid", "Is Valid">, prog.isvalid);
  w.u32(field<"tuning", "Tuning">, prog.tuning);
  dump_fixed_program_record(w, prog.fixed_program_record);
  w.close_block();
}

void dump_fixed_program_record(dump_writer& w, const fixed_program_record& prog) {
  w.open_block(field<"fixed_program_record", "Program">);
  w.flags(field<"flags", "Flags">, prog.flags, program_flags_table);
  w.time(field<"event_time", "Event Time">, prog.event_time);
  w.u32(field<"tmsid", "TMS ID">, prog.tmsid);
  w.u16(field<"minutes", "Minutes">, prog.minutes);
  // A code of 0 means none: the listing leaves it out, and the others keep
  // their own numbers.
  w.open_list(field<"genre", nullptr>);
  for (int k = 0; k < 4; ++k) {
    // All four codes go to the writer, zeros included; a zero loses only its label.
    w.enumeration(prog.genre[k] != 0 ? k_genre_fields[k] : field<nullptr, nullptr>, prog.genre[k],
                  genre_table);
  }
  w.close_list();
  w.u16(field<"record_len", "Record Length">, prog.record_len);
  w.open_list(field<"text_len", nullptr>);
  for (const std::uint8_t length : prog.text_len) w.u8(field<nullptr, nullptr>, length);
  w.close_list();
  // Parts go before the movie, as in the packed data. Flags of 0x60 give both blocks, 0x20 the
  // movie alone.
  if ((prog.flags & k_program_flag_parts) != 0) {
    dump_parts_info(w, prog.parts);
  } else {
    w.absent(field<"parts", nullptr>);
  }
  if ((prog.flags & k_program_flag_movie) != 0) {
    dump_movie_info(w, prog.movie);
  } else {
    w.absent(field<"movie", nullptr>);
  }
  // A text runs from its offset to its first zero byte, and never past the
  // text area; an offset outside the area gives an empty text. A text of
  // length 0 or 1 is empty, and the listing leaves it out.
  constexpr std::size_t area = sizeof prog.text;
  for (int i = 0; i < 8; ++i) {
    const bool listed = prog.text_len[i] > 1;
    // Eight bits reach 255 but the area ends at 228, so the values 228 to 255 have to be caught
    // below.
    const std::size_t offset = prog.text_offset[i];
    const dump_field& text_field = listed ? k_text_fields[i] : k_unlisted_text_fields[i];
    if (listed && offset < area) {
      // The limit is the room left in the area, not text_len, which only decides whether the text
      // is listed. Offset 220 allows 228 - 220 = 8 bytes.
      w.text(text_field, prog.text + offset, area - offset);
    } else {
      // A listed text with an offset outside the area still gets its label, with nothing after it.
      w.text(text_field, "", 0);
    }
  }
  w.close_block();
}

void dump_parts_info(dump_writer& w, const parts_info& parts) {
  w.open_block(field<"parts", "Parts">);
  w.u16(field<"part_number", "Part Number">, parts.part_number);
  w.u16(field<"total_parts", "Total Parts">, parts.total_parts);
  w.close_block();
}

void dump_movie_info(dump_writer& w, const movie_info& movie) {
  w.open_block(field<"movie", "Movie">);
  // The rating is a set of bits, so one value can name several ratings.
  w.flags(field<"mpaa_rating", "MPAA Rating">, movie.mpaa_rating, mpaa_rating_table);
  w.u16(field<"stars_times_ten", "Stars Times Ten">, movie.stars_times_ten);
  w.u16(field<"year", "Year">, movie.year);
  w.u16(field<"runtime", "Runtime">, movie.runtime);
  w.close_block();
}

}  // namespace guidedump
