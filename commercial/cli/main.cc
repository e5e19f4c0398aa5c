/*
 * Ignores the file-size signal and reserves the standard descriptors before running the driver; if
 * reserving fails, the driver never runs.
 */
#include "commercial/cli/driver.h"
#include "commercial/core/exit_status.h"
#include "common/file_size_limit.h"
#include "common/standard_descriptors.h"

int main(int argc, char** argv) {
  orvane::ignore_file_size_signal();
  return orvane::reserve_standard_descriptors() != 0 ? commercial::k_status_failed
                                                     : commercial::run_commercial(argc, argv);
}
