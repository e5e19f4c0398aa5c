#pragma once
// Every form of guidedump's messages (common/message_form.h): those of the
// parsers and of the program's shell. report_message takes no other.

#include <array>

#include "common/message_form.h"

namespace guidedump {

inline constexpr std::array<orvane::message_form, 18> k_message_forms = {{
    // A soft check: the expression that failed, the module and the line.
    {"soft_check", "Unexpected %s %s:%d"},
    // The input ends inside a record: its number, from 0.
    {"channel_cut", "Error parsing orvane channel %zu"},
    {"show_cut", "Error parsing orvane show %zu"},
    {"header_unread", "Error parsing guide header"},
    {"group_data_unread", "Error parsing group data"},
    // Counts that no section read at once can hold.
    {"shows_too_many", "Show section of %llu shows in all is too large to read"},
    {"channel_shows_too_many",
     "Show section of channel %zu (%u shows, %llu bytes) is too large to read"},
    {"channels_too_many", "Channel section of %u channels (%llu bytes) is too large to read"},
    // --check: the name of the input whose messages follow.
    {"input_name", "%s:"},
    // Standard input: a channel without shows, passed over.
    {"skipping_channel", "Skipping channel %d: %ld"},
    // The shell's: a file or standard input that cannot be read.
    {"open_failed", "Couldn't open %s"},
    {"file_out_of_memory", "Not enough memory to read %s"},
    {"file_unread", "Couldn't read %s: %s"},
    {"input_unread", "Couldn't read standard input: %s"},
    {"input_cut", "Input ends inside the %s: %zu bytes needed, %zu read"},
    {"out_of_memory", "Not enough memory to read the %s"},
    {"output_unwritten", "guidedump: error writing standard output: %s"},
    {"usage", "guidedump: %s"},
}};

}  // namespace guidedump
