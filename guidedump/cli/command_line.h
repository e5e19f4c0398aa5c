#pragma once
// command_line: the arguments of guidedump turned into a decision for the
// driver. Nothing here ends the program or prints.
//
// guidedump [OPTION]... [--] [FILE]...: the options are the exact words
// --help, --version and each form's options (output_form_table: --json,
// --xmltv, --check, --map, --map=paths), recognised only before the first
// file name; "--" ends them. Every other argument, and every argument after the first file name,
// is a file name ("-" and words that begin with "-" included).

#include <string>
#include <vector>

#include "guidedump/core/output_form_table.h"

namespace guidedump {

enum class command_action {
  run,          // read the files (none: standard input) in the chosen form
  help,         // k_guidedump_help on standard output, status 0
  version,      // version_text("guidedump") on standard output, status 0
  usage_error,  // "guidedump: <message>", then k_guidedump_try_help, status 2
};

struct command_line {
  command_action action = command_action::run;
  output_form form = output_form::text;
  bool variant = false;            // the form's variant option (--map=paths)
  std::string message;             // of a usage error, without the program's name
  std::vector<const char*> files;  // in argument order, unchanged
};

// Reads argv[1] to argv[argc - 1]. --help or --version among the options
// decides the run at once (the first of them that comes), whatever else the
// options hold.
command_line read_command_line(int argc, char* const* argv);

// Names every form's option; the tests hold it to the table.
inline constexpr char k_guidedump_help[] =
    "Usage: guidedump [OPTION]... [--] [FILE]...\n"
    "Print each guide snapshot FILE as an indented, labelled listing, or as\n"
    "JSON, XMLTV or a map of its bytes. With no FILE, read one snapshot from\n"
    "standard input.\n"
    "\n"
    "      --json     print one JSON object per input, each on one line\n"
    "      --xmltv    print one XMLTV document for all inputs together\n"
    "      --check    print no listing, only the messages; exit 3 when any\n"
    "                   input is damaged\n"
    "      --map      print one line for each field, in file order: its\n"
    "                   offset, size, JSON path and value; every byte read,\n"
    "                   to the input's end, in exactly one line\n"
    "      --map=paths  print --map's lines without their offset and size\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "At most one of --json, --xmltv, --check and --map. Options are\n"
    "recognised only before the first FILE and only as these exact words;\n"
    "'--' ends them.\n"
    "\n"
    "Exit status:\n"
    " 0    every input was read and printed\n"
    " 1    the output could not be written\n"
    " 2    the command line was wrong\n"
    " 3    with --check: a soft check failed, or an input was cut short or\n"
    "        a section was refused as too large\n"
    " 255  a FILE could not be opened or read, or memory ran out\n"
    "\n"
    "Soft checks and parse errors are reported on standard error; without\n"
    "--check they leave the status 0.\n"
    "\n"
    "Full documentation: 'man guidedump'; the README of the orvane tools\n"
    "has the JSON shape and the XMLTV mapping.\n";

inline constexpr char k_guidedump_try_help[] = "Try 'guidedump --help'.\n";

}  // namespace guidedump
