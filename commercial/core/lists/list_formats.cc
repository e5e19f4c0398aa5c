// list_formats: the formats of break lists and what their first lines are.
#include "commercial/core/lists/list_formats.h"

#include "commercial/core/exact_time.h"
#include "commercial/core/lists/list_text.h"
#include "commercial/core/message_forms.h"

namespace commercial {

// Names are compared exactly, case included. On false, format keeps the value it had. No row is
// named "automatic", so that name is refused like an unknown one.
bool parse_list_format(std::string_view name, list_format& format) {
  for (const list_format_row& row : k_list_formats) {
    if (row.name == name) {
      format = row.format;
      return true;
    }
  }
  return false;
}

std::string unknown_list_format_error(std::string_view name) {
  // The names come from a constant beside the table, so a new row must be added to both.
  return message_text("Unknown break list format %s (%s)", {name, k_list_format_names});
}

std::string unknown_list_writer_error(std::string_view name) {
  return message_text("Unknown list format %s (%s)", {name, k_list_writer_names});
}

// Searches the writers' table, so "videoredo" and "beyondtv", which parse_list_format accepts, are
// refused here.
bool parse_list_writer(std::string_view name, list_format& format) {
  for (const list_writer_row& row : k_list_writers) {
    if (row.name == name) {
      format = row.format;
      return true;
    }
  }
  return false;
}

// The pointer is into the constant table: it stays valid for the whole run, and the caller does
// not own it.
const list_format_row* find_list_format(list_format format) {
  for (const list_format_row& row : k_list_formats) {
    if (row.format == format) return &row;
  }
  return nullptr;
}

const list_writer_row* find_list_writer(list_format format) {
  for (const list_writer_row& row : k_list_writers) {
    if (row.format == format) return &row;
  }
  return nullptr;
}

// The first claim wins. Both markup rows claim a line that starts with '<', so such a line gives
// videoredo, the earlier row, even for a BeyondTV list.
std::optional<list_format> recognise_list_format(std::string_view line) {
  for (const list_format_row& row : k_list_formats) {
    if (row.claims(line)) return row.format;
  }
  return std::nullopt;
}

// substr shortens itself to the line, so an empty line or a lone "#" is simply no match.
bool is_edl_comment(std::string_view line) { return line.substr(0, 2) == "##"; }

bool is_edl_time_word(std::string_view word) {
  if (!word.empty() && word.front() == '#') {
    // The size test refuses "#" alone, in which the search would find no wrong character. The
    // digits are not converted, so a frame number of any length passes.
    return word.size() > 1 && word.find_first_not_of("0123456789", 1) == std::string_view::npos;
  }
  exact_time ignored;
  // A time that is too large still counts as a time word, so its line is claimed as an EDL's.
  return parse_exact_time(word, ignored) != time_status::not_a_time;
}

bool is_dashes(std::string_view line) {
  // An empty line has to be ruled out first, as the search finds nothing but dashes in it too.
  return !line.empty() && line.find_first_not_of('-') == std::string_view::npos;
}

bool looks_like_edl_line(std::string_view line) {
  if (is_edl_comment(line)) return true;
  std::string_view words[2];
  // Two time words are needed because "0:02:00.12" alone or before "start" is a VDR mark.
  return split_words(line, words, 2) >= 2 && is_edl_time_word(words[0]) &&
         is_edl_time_word(words[1]);
}

bool looks_like_frame_list(std::string_view line) {
  return line.substr(0, k_frame_header.size()) == k_frame_header || is_dashes(line);
}

// The whole line must match, so ";FFMETADATA2" is not claimed.
bool looks_like_ffmetadata(std::string_view line) { return line == k_ffmetadata_header; }

bool looks_like_markup(std::string_view line) {
  // front() is undefined on an empty view, hence the test before it.
  return !line.empty() && starts_markup(line.front());
}

}  // namespace commercial
