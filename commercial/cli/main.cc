/*
 * Reserves the standard descriptors before running the program; failure there exits with 1.
 */
#include "commercial/cli/driver.h"
#include "common/standard_descriptors.h"

int main(int argc, char** argv) {
  return orvane::reserve_standard_descriptors() != 0 ? 1 : commercial::run_commercial(argc, argv);
}
