/*
 * Formats a message on the stack and hands it to the sink without its terminator; a text of 512
 * characters or more is formatted again into a string of its exact size.
 */
#include "guidedump/core/messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace guidedump {

void report_formatted(message_sink& sink, message_kind kind, const char* format, ...) {
  char text[512];
  std::va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // A format that fails reports nothing.
  if (length < 0) return;
  if (static_cast<std::size_t>(length) < sizeof text) {
    sink.report(kind, std::string_view(text, static_cast<std::size_t>(length)));
    return;
  }
  // Longer than the buffer (a very long file name): format it again whole.
  std::string whole(static_cast<std::size_t>(length) + 1, '\0');
  // The first vsnprintf used up args, so the list is started anew.
  va_start(args, format);
  std::vsnprintf(whole.data(), whole.size(), format, args);
  va_end(args);
  whole.pop_back();
  sink.report(kind, whole);
}

}  // namespace guidedump
