/*
 * Passes the arguments on; the driver's result becomes the exit status.
 */
#include "guidedump/driver.h"

int main(int argc, char** argv) { return guidedump_main(argc, argv); }
