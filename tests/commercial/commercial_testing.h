#pragma once
// What commercial's black-box tests share: the usage text, byte for byte as
// the program must print it, and the message forms built on it.

#include <string>

inline const std::string k_usage =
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

inline std::string usage_error(const std::string& message) {
  return "*** ERROR: " + message + "\n\n" + k_usage;
}
inline std::string fatal_error(const std::string& message) {
  return "*** ERROR: " + message + "\n";
}

// A command line with a long option ends a usage error with this line in
// the place of the usage text, which names none of them.
inline const std::string k_try_help = "Try 'commercial --help' for more information.\n";
inline std::string long_usage_error(const std::string& message) {
  return "*** ERROR: " + message + "\n" + k_try_help;
}
