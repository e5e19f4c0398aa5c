// Fuzz target: arbitrary bytes as standard input, through the same path as
// the standard-input mode (dump_stream inside a "stdin" block). Sections
// that the bytes announce but do not hold must cost no more than the bytes
// given; the fuzzer's memory limit sees a buffer sized from a claim.

#include <cstddef>
#include <cstdint>

#include "fuzz/guidedump/fuzz_support.h"
#include "guidedump/stream.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_quiet_setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_dump_bytes(data, size, "stdin", dump_stream);
  return 0;
}
