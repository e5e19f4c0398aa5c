// Fuzz target: arbitrary bytes as standard input, through the same path as
// the standard-input mode (dump_stream inside a "stdin" block). Sections
// that the bytes announce but do not hold must cost no more than the bytes
// given; the fuzzer's memory limit sees a buffer sized from a claim. The
// listing may not be larger than its factor allows for the bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/guidedump/fuzz_support.h"
#include "guidedump/core/stream.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_quiet_setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string listing = fuzz_listing_of(data, size, "stdin", dump_stream);
  fuzz_check_size("listing", listing.size(), k_listing_factor, size, "stdin");
  return 0;
}
