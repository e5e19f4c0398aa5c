#include "commercial/cli/driver.h"
#include "common/file_size_limit.h"
#include "common/standard_descriptors.h"

int main(int argc, char** argv) {
  orvane::ignore_file_size_signal();
  return orvane::reserve_standard_descriptors() != 0 ? 1 : commercial::run_commercial(argc, argv);
}
