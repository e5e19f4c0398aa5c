#pragma once
// standard_error_sink: the program's message sink.

#include "common/message_sink.h"

namespace commercial {

// Each line of a message and its line feed, written to standard error at
// once.
orvane::message_sink& standard_error_sink();

}  // namespace commercial
