#pragma once
// comskip_list: Comskip's frame list, "FILE PROCESSING COMPLETE <frames>
// FRAMES AT <rate x 100>", a line of dashes, then "START<TAB>END" frame
// numbers counted from 1. Its reader is break_list_reader's (its frame
// lines are defined here); its writer holds --list=comskip's breaks until
// the end, as frame numbers at the rate the header is read back as.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commercial/core/frame_rate.h"
#include "commercial/core/lists/listing_text.h"
#include "commercial/core/time_span.h"

namespace commercial {

// The rate of a frame list's header, frames per second times 100 cut to a
// whole number, as Comskip writes it: where that is what a rate of
// N x 1000/1001 cuts to (2397, 2997, 5994), the rate is that one, by which
// Comskip timed its frames; otherwise hundredths / 100. Empty for 0.
std::optional<frame_rate> comskip_header_rate(std::uint64_t hundredths);

// Frame f of a Comskip frame list, (f - 1) / rate seconds, as the first
// (first true) or the last whole nanosecond at or after, at or before it.
// False when the time lies beyond a signed 64-bit count of nanoseconds.
bool comskip_frame_time(std::uint64_t frame, const frame_rate& rate, bool first,
                        std::int64_t& nanoseconds);

// A frame list's header rate, frames per second times 100 cut to a whole
// number as Comskip writes it (at least 1).
std::uint64_t comskip_hundredths(const frame_rate& rate);

// The rate that --list=comskip counts frames at: the one its header, which
// keeps only hundredths, is read back as.
frame_rate comskip_listing_rate(const frame_rate& rate);

// The whole frame list of runs sorted by their first record, at the rate
// of comskip_listing_rate; end is the last record's offset, which gives
// the header its frame count. The list ends with the entry of its last two
// frames that Comskip always writes, which readers skip.
void write_comskip_list(const std::vector<time_span>& runs, const frame_rate& rate,
                        std::int64_t end, listing_text& out);

// --list=comskip's writer; without a rate it writes nothing.
std::unique_ptr<list_writer> make_comskip_writer(std::string& text,
                                                 const std::optional<frame_rate>& rate);

}  // namespace commercial
