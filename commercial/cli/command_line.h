#pragma once
// command_line: the options of commercial, read with getopt_long, turned
// into a decision for the driver. Nothing here ends the program.

#include <cstdint>
#include <string>
#include <vector>

#include "commercial/core/break_list.h"
#include "commercial/core/break_listing.h"
#include "common/unique_fd.h"

namespace commercial {

inline constexpr char k_usage_text[] =
    "Usage: commercial [-i <i>] [-o <o>] [-s <s>] [-e <e>] [-r] [filename]\n"
    "       -i -- input filename\n"
    "       -o -- output filename\n"
    "       -s -- start time, in seconds\n"
    "       -e -- end time, in seconds\n"
    "       -r -- remove rather than add\n"
    "\n"
    "If no files are given, reads from stdin and writes to stdout\n"
    "If [filename] is given, it's used for both input and output\n"
    "If -r is given with no start or end time, all commercial breaks are removed\n"
    "If -r is not given, start and end time must be given\n";

// --help: every option with a line each, the exit statuses and where to
// read more. Printed on standard output.
inline constexpr char k_help_text[] =
    "Usage: commercial [OPTION]... [FILE]\n"
    "Mark or clear commercial breaks in a recording's index file, apply a\n"
    "detector's break list, or list the breaks that the index holds.\n"
    "\n"
    "With FILE the index is edited in place; without it, it is read from -i or\n"
    "standard input and written to -o or standard output.\n"
    "\n"
    "  -i, --input=FILE     read the index from FILE\n"
    "  -o, --output=FILE    write the index to FILE\n"
    "  -s, --start=SECONDS  first second of the window to mark (with -e)\n"
    "  -e, --end=SECONDS    last second of the window to mark (with -s)\n"
    "  -r, --remove         clear the flag bits instead of setting them\n"
    "  -f, --mask=MASK      the flag bits to set, clear or list (default 1)\n"
    "      --edl=LIST       mark every break of LIST, a Kodi/MPlayer EDL or a\n"
    "                         Comskip frame list (- reads standard input)\n"
    "      --replace        with --edl: clear the flag bits of every record first\n"
    "      --list[=FORMAT]  print the marked breaks and change nothing; FORMAT is\n"
    "                         edl (the default) or ffmetadata\n"
    "      --dry-run        write nothing; print the breaks as they would then\n"
    "                         stand, then how many records would change\n"
    "  -h                   print the short usage text on standard error\n"
    "      --help           print this help and exit\n"
    "      --version        print the version and exit\n"
    "\n"
    "Without -s and -e the window is the whole recording, which only -r or a\n"
    "mask other than 1 may mark. Times count from record 1, the record after\n"
    "record 0.\n"
    "\n"
    "Exit status: 0 when the pass ran (or with -h, --help, --version); 1 after a\n"
    "usage error, a bad break list, or a file that could not be opened, read or\n"
    "written.\n"
    "\n"
    "The README's commercial section describes the index record, the list\n"
    "formats and the time rules, with a worked example.\n";

// A number of -s, -e or -f: its value and the first character after it.
struct parsed_number {
  std::uint32_t value = 0;
  const char* end = nullptr;
};

// Converts text as an unsigned 32-bit number: optional leading white space,
// an optional sign, then decimal digits, octal after a leading 0, or hex
// after 0x or 0X. A minus sign negates the value modulo 2^32; digits worth
// more than 4294967295 give 4294967295, with or without a sign. Without
// digits the value is 0 and end is text itself; "0x" not followed by a hex
// digit is the number 0 ending at the "x".
parsed_number parse_number(const char* text);

enum class command_action {
  run,          // the options are read; the driver goes on
  help,         // -h: the usage text alone, status 0
  long_help,    // --help: the help text on standard output, status 0
  version,      // --version: the version on standard output, status 0
  usage_error,  // message (possibly empty), then the usage text, status 1
  fatal_error,  // message alone, status 1
};

// The regular file a break list was read from, if it was one: the driver
// refuses to edit that file as the index.
struct list_file {
  bool regular = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// The options as they were read, with the files that -i and -o opened.
struct command_line {
  command_action action = command_action::run;
  std::string message;
  orvane::unique_fd input;   // -i, open for reading
  std::string input_name;  // -i's file name, as given and as messages name it
  orvane::unique_fd output;  // -o, open for writing: created but not yet emptied
  // With an option of its own (one without a letter), -o is only checked
  // when it is met: a file that does not exist yet, or a FIFO without a
  // reader, is then named here, output holding a stand-in, and is opened by
  // open_output_file once every check has passed (never under --dry-run).
  std::string output_to_create;
  std::uint32_t start = 0;
  bool start_given = false;
  std::uint32_t end = 0;
  bool end_given = false;
  bool add = true;
  std::uint32_t mask = 1;
  std::vector<std::string> operands;  // the arguments after the options

  // Long options alone.
  bool list = false;                          // --list: read and print, change nothing
  listing_format list_format = listing_format::edl;
  bool edl = false;                           // --edl: breaks holds its list
  bool edl_from_standard_input = false;       // --edl -
  std::string edl_name;                       // the list's name in messages
  break_list breaks;
  list_file edl_file;                         // where the list was read from
  bool replace = false;                       // --replace
  bool dry_run = false;                       // --dry-run: -o is only checked
};

// Reads the options with getopt_long, the option string "i:o:s:e:rhf:" and
// the long options (argument permutation, "--", unambiguous abbreviations
// and POSIXLY_CORRECT included), handling each option as it comes; the
// first error ends the reading. A break list of --edl is read and checked
// when the option is met ("--edl -" from standard_input). With any option
// of its own (--list, --edl, --replace, --dry-run, --help, --version),
// wherever it stands among the options, an -o file is checked but not
// created (under --dry-run, never). Resets getopt first (optind = 0), so it
// may be called again in one process. getopt writes its own diagnostics, on
// standard error, when opterr is set.
command_line parse_command_line(int argc, char** argv, int standard_input = 0);

// Opens output_to_create for writing, creating it, in the place of its
// stand-in; nothing to do without one. Returns 0, or -1 with errno set.
int open_output_file(command_line& line);

}  // namespace commercial
