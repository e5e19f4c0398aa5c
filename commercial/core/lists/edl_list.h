#pragma once
// edl_list: the Kodi/MPlayer EDL, "START END [ACTION]" a line. Its reader
// is break_list_reader's (its lines are defined here); its writer gives a
// break the line "START<TAB>END<TAB>3" as it is found.

#include <cstdint>
#include <string>

namespace commercial {

// The EDL line of a break from first to last nanosecond after record 1.
void append_edl_break(std::string& text, std::int64_t first, std::int64_t last);

}  // namespace commercial
