/*
 * Hands the command line to run_commercial and returns its result as exit status.
 */
#include "commercial/driver.h"

int main(int argc, char** argv) { return run_commercial(argc, argv); }
