#include "guidedump/soft_check.h"

#include <cstdarg>
#include <cstdio>

#include "guidedump/dump_writer.h"

void soft_check_failed(const char* expression, const char* module, int line) {
  print_message("Unexpected %s %s:%d\n", expression, module, line);
}

void print_message(const char* format, ...) {
  dump_flush();  // a failed write is remembered and reported at the end
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}
