#include <cstdio>

#include "guidedump/driver.h"

// Standard-input mode: reads nothing yet.
void dump_stream(std::FILE*) {}
