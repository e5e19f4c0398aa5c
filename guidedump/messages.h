#pragma once
// The message sink: where parsers and the driver report what they find.

#include <string_view>

enum class message_kind {
  soft_check,   // "Unexpected <expr> <module>:<line>": an odd value, parsing goes on
  note,         // "Skipping channel N: 0": normal data, said for information
  parse_error,  // the input ends early / a record is missing / a section too large
  read_error,   // the input cannot be read, or memory ran out
};

class message_sink {
 public:
  virtual ~message_sink() = default;
  virtual void report(message_kind kind, std::string_view line) = 0;  // line without its '\n'
};
