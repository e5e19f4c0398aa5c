// standard_error_sink: the program's sink, on standard error.
#include "commercial/cli/standard_error_sink.h"

#include <cstdio>
#include <string>

namespace commercial {

namespace {

// Through stdio's unbuffered standard error, like getopt's own diagnostics,
// so the two keep their order.
class standard_error final : public orvane::message_sink {
 public:
  void report(orvane::message_kind, std::string_view line) override {
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
};

}  // namespace

orvane::message_sink& standard_error_sink() {
  static standard_error sink;
  return sink;
}

}  // namespace commercial
