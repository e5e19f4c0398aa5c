#pragma once
// The messages of guidedump, and the sink they go to. Parsers, the reading
// loops and the driver report here and never print; the program's sink
// writes each message on standard error, tests collect them as text, and
// other output forms keep them too.

#include <string_view>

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

// The sink that every message goes to; null chooses the standard-error
// sink, which is also the one in use until another is chosen.
void set_message_sink(message_sink* sink);
message_sink& current_message_sink();

// Hands the listing written so far to its stream, then writes the message
// and a line feed on standard error, so that listing and messages keep
// their reading order when both go to one terminal or file.
message_sink& standard_error_sink();

// Formats a message, printf-style, and reports it to the current sink.
void report_message(message_kind kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
