#pragma once
// standard_error_sink: the program's message sink.

#include "commercial/core/message_sink.h"

namespace commercial {

// Each message written to standard error at once, exactly as given.
message_sink& standard_error_sink();

}  // namespace commercial
