#include "guidedump/core/messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "guidedump/core/dump_writer.h"

namespace {

class stderr_sink final : public message_sink {
 public:
  void report(message_kind, std::string_view line) override {
    dump_flush();  // a failed write is remembered and reported at the end
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
};

stderr_sink g_stderr_sink;
message_sink* g_sink = &g_stderr_sink;

}  // namespace

void set_message_sink(message_sink* sink) { g_sink = sink != nullptr ? sink : &g_stderr_sink; }
message_sink& current_message_sink() { return *g_sink; }
message_sink& standard_error_sink() { return g_stderr_sink; }

void report_message(message_kind kind, const char* format, ...) {
  char text[512];
  std::va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) return;
  if (static_cast<std::size_t>(length) < sizeof text) {
    g_sink->report(kind, std::string_view(text, static_cast<std::size_t>(length)));
    return;
  }
  // Longer than the buffer (a very long file name): format it again whole.
  std::string whole(static_cast<std::size_t>(length) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(whole.data(), whole.size(), format, args);
  va_end(args);
  whole.pop_back();
  g_sink->report(kind, whole);
}
