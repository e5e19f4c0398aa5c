#pragma once
// The messages of guidedump, and the sink they go to. Parsers and the
// reading loops report to the sink they are given and never print: the
// program's output form keeps what it needs of each message and passes it
// on to standard error; tests collect them as text.

#include <string_view>

namespace guidedump {

enum class message_kind {
  soft_check,   // "Unexpected <expression> <module>:<line>": an odd value; parsing goes on
  note,         // "Skipping channel N: 0": normal data, said for information
  parse_error,  // the input ends early or announces too much: listed as far as parsed
  read_error,   // the input cannot be opened or read, or memory ran out
};

class message_sink {
 public:
  virtual ~message_sink() = default;
  // One message, without its line feed.
  virtual void report(message_kind kind, std::string_view line) = 0;
};

// Formats a message, printf-style, and reports it to sink.
void report_message(message_sink& sink, message_kind kind, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace guidedump
