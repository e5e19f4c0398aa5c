#pragma once
// named_files: the files that the options name, opened and read by the
// driver in the order the options were met, so that the first error in
// option order wins, as when each was opened where it stood.

#include <cstdint>
#include <string>

#include "commercial/cli/command_line.h"
#include "commercial/core/lists/break_list.h"
#include "common/unique_fd.h"

namespace commercial {

// The regular file a break list was read from, if it was one: the driver
// refuses to edit that file as the index.
struct list_file {
  bool regular = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// What the named files gave.
struct named_files {
  orvane::unique_fd input;   // -i, open for reading
  orvane::unique_fd output;  // -o, open for writing: created but not yet emptied
  // With an option of its own, an -o that does not exist yet, or a FIFO
  // without a reader, is named here, output holding a stand-in, and is
  // opened by open_output_file once every check has passed (never under
  // --dry-run).
  std::string output_to_create;
  break_list breaks;   // --edl's list
  list_file edl_file;  // where the list was read from
};

// Where an open or a read stopped: an action other than run, with its
// message.
struct file_stop {
  command_action action = command_action::run;
  std::string message;
};

// The fatal error of a file that could not be opened, error its error
// number: with a long option on the line, "Couldn't open NAME: REASON";
// without one, message, which names neither, as such lines always have.
std::string open_error(const command_line& line, const char* message, const std::string& name,
                       int error);

// Opens -i and -o and reads and checks the list of --edl, in the order of
// line.files. -o is created when met, unless the line has an option of its
// own: then it is checked, refused exactly when the real open would fail,
// and left to open_output_file.
file_stop open_named_files(const command_line& line, named_files& files);

// "--edl -": the list read and checked from standard_input.
file_stop read_standard_input_list(const command_line& line, int standard_input,
                                   named_files& files);

// Opens output_to_create for writing, creating it, in the place of its
// stand-in; nothing to do without one. Returns 0, or -1 with errno set.
int open_output_file(named_files& files);

}  // namespace commercial
