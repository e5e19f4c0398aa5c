#include "guidedump/soft_check.h"

#include <cstdio>

void soft_check_failed(const char* expression, const char* module, int line) {
  std::fprintf(stderr, "Unexpected %s %s:%d\n", expression, module, line);
}
