/*
 * Reserves the standard descriptors before the driver runs; failure exits with 255.
 */
#include "common/standard_descriptors.h"
#include "guidedump/cli/driver.h"

int main(int argc, char** argv) {
  return orvane::reserve_standard_descriptors() != 0 ? 255 : guidedump::guidedump_main(argc, argv);
}
