#pragma once
// index_pass: commercial's break pass as the page runs it, over an index
// file held in memory. Each function runs what one command line of the
// program runs and reports the program's messages, word for word, to the
// sink.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/byte_sink.h"
#include "common/message_sink.h"

namespace viewer {

// `commercial --list=FORMAT [--fps=RATE] -f MASK NAME`: the marked breaks
// of the index (the file name's bytes), written to listing; format is a
// name of k_list_writers, rate the text of --fps ("" for none). The bytes
// are not changed. Returns the program's exit status.
int list_index(std::span<std::uint8_t> index, std::string_view name, std::string_view format,
               std::string_view rate, std::uint32_t mask, orvane::byte_sink& listing,
               orvane::message_sink& messages);

// `commercial --edl LIST_NAME [--edl-format=FORMAT] [--fps=RATE] [--replace]
// -f MASK NAME`: the breaks of the list (its text in list, in any format
// the core reads; format a name of k_list_formats, "" to recognise it)
// marked in the index where it lies. Returns the program's exit status.
int mark_index(std::span<std::uint8_t> index, std::string_view name, std::string_view list,
               const std::string& list_name, std::string_view format, std::string_view rate,
               bool replace, std::uint32_t mask, orvane::message_sink& messages);

}  // namespace viewer
