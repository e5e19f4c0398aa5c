#pragma once
// The messages of guidedump, and the sink they go to. Parsers and the
// reading loops report to the sink they are given and never print: the
// program's output form keeps what it needs of each message and passes it
// on to standard error; tests collect them as text.

#include "common/message_sink.h"

namespace guidedump {

// The kinds of guidedump's messages: a soft check ("Unexpected <expression>
// <module>:<line>") is a warning; "Skipping channel N: 0" a note; an input
// that ends early or announces too much, or that cannot be opened or read,
// an error.
using orvane::message_kind;
using orvane::message_sink;

// Formats a message, printf-style, and reports it to sink.
void report_message(message_sink& sink, message_kind kind, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace guidedump
