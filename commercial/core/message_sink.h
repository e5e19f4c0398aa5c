#pragma once
// message_sink: where commercial's messages go. The driver reports every
// error and warning to the sink it was given; the program's own sink is
// standard error (cli/standard_error_sink.h), and in-process callers
// install one of their own.

#include <string_view>

namespace commercial {

class message_sink {
 public:
  virtual ~message_sink() = default;
  // One whole message as the user reads it, its line feeds included.
  virtual void report(std::string_view text) = 0;
};

}  // namespace commercial
