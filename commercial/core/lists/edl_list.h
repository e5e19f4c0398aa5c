#pragma once
// edl_list: the Kodi/MPlayer EDL, "START END [ACTION]" a line. Its reader
// is break_list_reader's (its lines are defined here); its writer gives a
// break the line "START<TAB>END<TAB>3" as it is found.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "commercial/core/frame_rate.h"
#include "commercial/core/lists/listing_text.h"

namespace commercial {

// The action of an EDL line that marks a commercial break, the third field
// of each line the EDL writer writes.
inline constexpr int k_edl_break_action = 3;

// The EDL line of a break from first to last nanosecond after record 1.
void append_edl_break(std::string& text, std::int64_t first, std::int64_t last);

// --list=edl's writer: a line a break as it is found.
std::unique_ptr<list_writer> make_edl_writer(std::string& text,
                                             const std::optional<frame_rate>& rate);

}  // namespace commercial
