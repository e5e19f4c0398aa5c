#pragma once
// command_line: the options of commercial, read with getopt_long, turned
// into a decision for the driver: pure data, with no file opened, read or
// created and nothing printed. Nothing here ends the program.

#include <cstdint>
#include <string>
#include <vector>

#include "commercial/core/lists/break_list.h"
#include "commercial/core/lists/break_listing.h"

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

// What follows a usage error of a command line with a long option, in the
// place of the usage text, which names none of them.
inline constexpr char k_try_help_text[] = "Try 'commercial --help' for more information.\n";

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
    "      --edl=LIST       mark every break of LIST, a break list in any format\n"
    "                         of --edl-format (- reads standard input)\n"
    "      --replace        with --edl: clear the flag bits of every record first\n"
    "      --fps=RATE       with --edl or --list: the frame rate of a list that\n"
    "                         counts frames, as 25, 29.97 or 30000/1001\n"
    "      --edl-format=NAME\n"
    "                       with --edl: read the list as NAME rather than\n"
    "                         recognise it: edl, comskip, ffmetadata,\n"
    "                         videoredo, beyondtv, vdr or chapters\n"
    "      --list[=FORMAT]  print the marked breaks and change nothing; FORMAT is\n"
    "                         edl (the default), ffmetadata, comskip (a frame\n"
    "                         list, with --fps), vdr (marks, with --fps) or\n"
    "                         chapters (mkvmerge simple chapters)\n"
    "      --dry-run        write nothing; print the breaks as they would then\n"
    "                         stand, then how many records would change\n"
    "      --records[=summary]\n"
    "                       print every record as a line (number, time, flag\n"
    "                         byte, the other bytes in hex) and change nothing;\n"
    "                         =summary: what each byte and word holds, and the\n"
    "                         steps between the records' times\n"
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
    "Full documentation: 'man commercial' (the list formats: 'man orvane-formats');\n"
    "the README's commercial section describes the index record, the list\n"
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
  usage_error,  // message (possibly empty), then the usage text or the Try line, status 1
  fatal_error,  // message alone, status 1
};

// A file that an option names: -i, -o, or the list of --edl (not "-").
enum class named_file { input, output, break_list };

struct file_option {
  named_file kind = named_file::input;
  std::string name;
};

// The options as they were read. The driver opens and reads the files in
// the order they were met, then takes the decision's action: an open that
// fails before the option that stopped the reading wins over it, but for a
// break list, which waits for the rate of --fps.
struct command_line {
  command_action action = command_action::run;
  std::string message;
  // When getopt refused an option: the program's name and the argument it
  // refused, so that its own diagnostic is printed where the error stands.
  std::string program;
  std::string refused;
  // As met, up to the option that stopped the reading; never a list when
  // a --fps anywhere is bad, since the list would be read without its rate.
  std::vector<file_option> files;
  // With an option of its own (one without a letter) anywhere, even after
  // the one that stopped the reading, -o is only checked when it is met: a
  // file that does not exist yet, or a FIFO without a reader, is created
  // once every check has passed (never under --dry-run). Without one, -o is
  // created when it is met.
  bool own_options = false;
  // With a long option anywhere as getopt_long reads it (a letter's synonym
  // and one it refuses included, not an option's value nor an operand
  // after "--"), a usage error ends with the Try line rather than the usage
  // text, and a file that cannot be opened is named with the reason.
  bool long_options = false;
  std::uint32_t start = 0;
  bool start_given = false;
  std::uint32_t end = 0;
  bool end_given = false;
  bool add = true;
  std::uint32_t mask = 1;
  std::vector<std::string> operands;  // the arguments after the options

  // Long options alone.
  bool list = false;  // --list: read and print, change nothing
  commercial::list_format list_format = commercial::list_format::edl;  // --list=FORMAT
  bool edl = false;                      // --edl: a break list is named
  bool edl_from_standard_input = false;  // --edl -
  std::string edl_name;                  // the list's name in messages
  bool replace = false;                  // --replace
  break_list_options list_options;       // --fps and --edl-format, for the list's reader
  bool edl_format_given = false;         // --edl-format
  bool dry_run = false;                  // --dry-run: -o is only checked
  bool records = false;                  // --records: every record's bytes, change nothing
  bool records_summary = false;          // --records=summary: what each column holds

  // True when an option named a file of this kind.
  bool names(named_file kind) const {
    for (const file_option& file : files) {
      if (file.kind == kind) return true;
    }
    return false;
  }
  // The name -i gave, or "" without one.
  const std::string& input_name() const;
};

// Reads the options with getopt_long in one pass, the option string
// "i:o:s:e:rhf:" and the long options (argument permutation, "--",
// unambiguous abbreviations and POSIXLY_CORRECT included), handling each
// option as it comes; the first error, -h, --help or --version stops the
// reading, and the pass goes on only to find the options of their own,
// the long options and a bad --fps.
// getopt prints nothing here (its diagnostic is kept in refused). Resets
// getopt first (optind = 0), so it may be called again in one process.
command_line parse_command_line(int argc, char** argv);

// The usage error of options that cannot go together, or nullptr: the
// long options' combinations, then the window's.
const char* combination_error(const command_line& line);

// getopt's own diagnostic for the argument it refused, on standard error
// when opterr is set, exactly as getopt words it.
void print_refused_option(const command_line& line);

}  // namespace commercial
