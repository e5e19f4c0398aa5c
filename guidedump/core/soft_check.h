#pragma once
// Soft checks: a value that is merely unexpected is reported as the message
// "Unexpected <expression> <module>:<line>" to the parser's message sink,
// and parsing goes on. Each source file that checks defines k_module with
// its module's name. Each check is written exactly as its message must
// read; where a record is filled through a local copy, a pointer named as
// the record's usual parameter (`h`, `gd`, `c`, `rs`, `prog`) stands for
// it, so the text reads as the record's field.

#include "guidedump/core/messages.h"

namespace guidedump {

// Reports one soft check to messages.
void soft_check_failed(message_sink& messages, const char* expression, const char* module,
                       int line);

#define SOFT_CHECK(messages, expression) \
  ((expression) ? static_cast<void>(0)   \
                : soft_check_failed(messages, #expression, k_module, __LINE__))

}  // namespace guidedump
