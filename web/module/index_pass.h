#pragma once
// index_pass: commercial's break pass as the page runs it, over an index
// file in the module's own file system (the shell's index streams read a
// descriptor). Each function runs what one command line of the program runs
// and reports the program's messages, word for word, to the sink.

#include <cstdint>
#include <string>
#include <string_view>

#include "commercial/core/break_listing.h"
#include "commercial/core/message_sink.h"

namespace viewer {

// `commercial --list[=FORMAT] -f MASK NAME`: the marked breaks of the index
// file name, written to listing_fd. Returns the program's exit status.
int list_index_file(const char* name, commercial::listing_format format, std::uint32_t mask,
                    int listing_fd, commercial::message_sink& messages);

// `commercial --edl LIST_NAME [--replace] -f MASK NAME`: the breaks of the
// list (an EDL or a Comskip frame list, its text in list) marked in the
// index file name, in place. Returns the program's exit status.
int mark_index_file(const char* name, std::string_view list, const std::string& list_name,
                    bool replace, std::uint32_t mask, commercial::message_sink& messages);

}  // namespace viewer
