#include "guidedump/driver.h"

int guidedump_main(int, char**) { return 0; }
