#pragma once
// break_list_file: a break list read from a descriptor, piece by piece, into
// the core's reader.

#include "commercial/core/lists/break_list.h"

namespace commercial {

// The whole list from a descriptor. Returns 0, or -1 with errno set when a
// read failed; reader.error() is then empty. A bad list gives 1.
int read_break_list(int fd, break_list_reader& reader, break_list& list);

}  // namespace commercial
