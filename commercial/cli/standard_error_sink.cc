// standard_error_sink: the program's sink, on standard error.
#include "commercial/cli/standard_error_sink.h"

#include <cstdio>

namespace commercial {

namespace {

// Through stdio's unbuffered standard error, like getopt's own diagnostics,
// so the two keep their order.
class standard_error final : public message_sink {
 public:
  void report(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
};

}  // namespace

message_sink& standard_error_sink() {
  static standard_error sink;
  return sink;
}

}  // namespace commercial
