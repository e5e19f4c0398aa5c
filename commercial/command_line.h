#pragma once
// command_line: the options of commercial, read with getopt, turned into a
// decision for the driver. Nothing here ends the program.

#include <cstdint>
#include <string>
#include <vector>

#include "common/unique_fd.h"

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
  usage_error,  // message (possibly empty), then the usage text, status 1
  fatal_error,  // message alone, status 1
};

// The options as they were read, with the files that -i and -o opened.
struct command_line {
  command_action action = command_action::run;
  std::string message;
  unique_fd input;   // -i, open for reading
  unique_fd output;  // -o, open for writing: created but not yet emptied
  std::uint32_t start = 0;
  bool start_given = false;
  std::uint32_t end = 0;
  bool end_given = false;
  bool add = true;
  std::uint32_t mask = 1;
  std::vector<std::string> operands;  // the arguments after the options
};

// Reads the options with getopt and the option string "i:o:s:e:rhf:" (its
// argument permutation, "--" and POSIXLY_CORRECT included), handling each
// option as it comes; the first error ends the reading. Resets getopt first
// (optind = 0), so it may be called again in one process. getopt writes its
// own diagnostics, on standard error, when opterr is set.
command_line parse_command_line(int argc, char** argv);
