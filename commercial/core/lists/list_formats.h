#pragma once
// list_formats: the break-list formats in two tables, one for each
// direction. Reading (k_list_formats), a row a format: the name that
// --edl-format gives it, how a list of it is told from the others by its
// content, whether it may count frames at a rate, and the suffixes its
// files have. Writing (k_list_writers), a row a form of --list: its name,
// whether it needs --fps, and the writer it makes (in the format's file).
// The command line, the fuzz target and the browser page's module take
// the formats from these tables; the help and the bash completion are
// tested against them.
//
// Recognition: a list whose first byte other than blanks (a byte order
// mark aside) is '<' is markup, whose root element then says which format
// it is (markup_list); any other list is lines, of the format whose row
// claims its first line that is neither blank nor a "##" comment. No two
// rows of line formats claim one line. A line that none claims is read as
// an EDL's, whose reader then says what is wrong with it.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "commercial/core/lists/comskip_list.h"
#include "commercial/core/lists/edl_list.h"
#include "commercial/core/lists/ffmetadata_list.h"
#include "commercial/core/lists/line_list_reader.h"
#include "commercial/core/lists/listing_text.h"
#include "commercial/core/lists/simple_chapters.h"
#include "commercial/core/lists/vdr_marks.h"

namespace commercial {

// The formats that --edl-format names and --list writes; automatic
// recognises a list from its content.
enum class list_format { automatic, edl, comskip, ffmetadata, videoredo, beyondtv, vdr, chapters };

// The names of --edl-format as a message lists them.
inline constexpr char k_list_format_names[] =
    "edl, comskip, ffmetadata, videoredo, beyondtv, vdr or chapters";

struct list_format_row {
  list_format format;
  std::string_view name;  // as --edl-format names it
  // True when a list whose first line (trimmed, without its CR and byte
  // order mark) is line is of the format. The two markup formats claim
  // every line that starts markup: their root element tells them apart.
  bool (*claims)(std::string_view line);
  // True when a list of the format may count frames, which --fps times:
  // an EDL's #FRAME, a frame list without its header, VDR marks.
  bool uses_rate;
  // The suffixes of its files, as a file chooser's accept list.
  std::string_view suffixes;
  // Makes its reader (in the format's own file), which break_list_reader
  // hands its lines; nullptr for the formats that break_list_reader reads
  // itself.
  make_line_list_reader make_reader;
};

// The forms of --list, a row each.
struct list_writer_row {
  list_format format;
  std::string_view name;  // as --list names it
  bool needs_fps;         // it counts frames: --list=NAME needs --fps
  // The usage error of --list=NAME without --fps; nullptr when it needs
  // none.
  const char* fps_error;
  // Makes its writer (in the format's own file).
  make_list_writer make;
  // Whether it holds the breaks until the end, so that lines of their own
  // follow them, and whether it has times before record 1's.
  bool holds_breaks;
  bool times_before_zero;
};

// The names of --list as a message lists them.
inline constexpr char k_list_writer_names[] = "edl, ffmetadata, comskip, vdr or chapters";

// The format of a name of --edl-format; false for an unknown name.
bool parse_list_format(std::string_view name, list_format& format);

// The usage errors of a name that no row holds, as the command line
// reports them (without "*** ERROR: "): "Unknown break list format NAME
// (NAMES)" for --edl-format, "Unknown list format NAME (NAMES)" for --list.
std::string unknown_list_format_error(std::string_view name);
std::string unknown_list_writer_error(std::string_view name);

// The format of a name of --list; false for an unknown name.
bool parse_list_writer(std::string_view name, list_format& format);

// The row of k_list_formats of the format; nullptr for automatic.
const list_format_row* find_list_format(list_format format);

// The row of k_list_writers of the format; nullptr when --list does not
// write it.
const list_writer_row* find_list_writer(list_format format);

// The format of the row that claims the first line; empty when none does.
std::optional<list_format> recognise_list_format(std::string_view line);

// The first line of a Comskip frame list begins with this.
inline constexpr std::string_view k_frame_header = "FILE PROCESSING COMPLETE";

// True for the first byte other than blanks of a list of markup: '<'.
inline bool starts_markup(char first) { return first == '<'; }

// True for a comment line of an EDL, "##" and anything after it.
bool is_edl_comment(std::string_view line);

// True for a word that an EDL line holds as a time: seconds or
// [HH:]MM:SS with an optional fraction and sign, too large or not, or
// #FRAME, digits after '#'.
bool is_edl_time_word(std::string_view word);

// True for a line of dashes alone, the second line of a frame list.
bool is_dashes(std::string_view line);

// The claims of the rows, beside looks_like_vdr_mark (vdr_marks) and
// looks_like_simple_chapter (simple_chapters).
// An EDL's first line: a comment, or two time words first.
bool looks_like_edl_line(std::string_view line);
// A Comskip frame list's: its header, or the line of dashes of a list
// that lost it.
bool looks_like_frame_list(std::string_view line);
// FFmpeg metadata's: its header.
bool looks_like_ffmetadata(std::string_view line);
// Markup's: '<' first.
bool looks_like_markup(std::string_view line);

// Every format but automatic, in the order of k_list_format_names.
// A line format that keeps its state to itself names the function that
// makes its reader. The others are read by break_list_reader itself, as
// they share its state: the EDL (the comments that any list may start
// with, the refusal of a list of two-field lines alone), the Comskip
// frame list (its header and line of dashes, the closing entry held back
// until the end), and the two markup formats (markup_list, whose head is
// read as VideoReDo 2 lines as well until its root element says which).
inline constexpr std::array<list_format_row, 7> k_list_formats = {{
    {list_format::edl, "edl", looks_like_edl_line, true, ".edl", nullptr},
    {list_format::comskip, "comskip", looks_like_frame_list, true, ".txt", nullptr},
    {list_format::ffmetadata, "ffmetadata", looks_like_ffmetadata, false,
     ".ffmeta,.ffmetadata,.txt", make_ffmetadata_reader},
    {list_format::videoredo, "videoredo", looks_like_markup, false, ".Vprj,.VPrj", nullptr},
    {list_format::beyondtv, "beyondtv", looks_like_markup, false, ".chapters.xml,.xml", nullptr},
    {list_format::vdr, "vdr", looks_like_vdr_mark, true, ".vdr", make_vdr_reader},
    {list_format::chapters, "chapters", looks_like_simple_chapter, false, ".txt,.scf",
     make_simple_chapters_reader},
}};

// The forms of --list, in the order of k_list_writer_names; the first is
// --list's own.
inline constexpr std::array<list_writer_row, 5> k_list_writers = {{
    {list_format::edl, "edl", false, nullptr, make_edl_writer, false, true},
    {list_format::ffmetadata, "ffmetadata", false, nullptr, make_ffmetadata_writer, false, false},
    {list_format::comskip, "comskip", true, "--list=comskip needs --fps", make_comskip_writer, true,
     false},
    {list_format::vdr, "vdr", true, "--list=vdr needs --fps", make_vdr_writer, true, false},
    {list_format::chapters, "chapters", false, nullptr, make_simple_chapters_writer, true, false},
}};

}  // namespace commercial
