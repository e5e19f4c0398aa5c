// Fuzz target: arbitrary bytes as a snapshot file, through the same path as
// file mode (dump_file on an open stream, inside a file block).

#include <cstddef>
#include <cstdint>

#include "fuzz/guidedump/fuzz_support.h"
#include "guidedump/driver.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_quiet_setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_dump_bytes(data, size, "fuzz.snapshot", dump_file);
  return 0;
}
