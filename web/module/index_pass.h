#pragma once
// index_pass: commercial's break pass as the page runs it, over an index
// file held in memory. Each function runs what one command line of the
// program runs and reports the program's messages, word for word, to the
// sink.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "commercial/core/lists/break_listing.h"
#include "common/byte_sink.h"
#include "common/message_sink.h"

namespace viewer {

// `commercial --list[=FORMAT] -f MASK NAME`: the marked breaks of the index
// (the file name's bytes), written to listing. The bytes are not changed.
// Returns the program's exit status.
int list_index(std::span<std::uint8_t> index, std::string_view name,
               commercial::list_format format, std::uint32_t mask, orvane::byte_sink& listing,
               orvane::message_sink& messages);

// `commercial --edl LIST_NAME [--replace] -f MASK NAME`: the breaks of the
// list (an EDL or a Comskip frame list, its text in list) marked in the
// index where it lies. Returns the program's exit status.
int mark_index(std::span<std::uint8_t> index, std::string_view name, std::string_view list,
               const std::string& list_name, bool replace, std::uint32_t mask,
               orvane::message_sink& messages);

}  // namespace viewer
