/*
 * Runs guidedump_main only after two setup steps; a nonzero descriptor reservation exits with 255
 * instead.
 */
#include "common/file_size_limit.h"
#include "common/standard_descriptors.h"
#include "guidedump/cli/driver.h"

int main(int argc, char** argv) {
  orvane::ignore_file_size_signal();
  return orvane::reserve_standard_descriptors() != 0 ? 255 : guidedump::guidedump_main(argc, argv);
}
