// Fuzz target: arbitrary bytes as standard input, through the same path as
// the standard-input mode (dump_stream inside a "stdin" block). Sections
// that the bytes announce but do not hold must cost no more than the bytes
// given; the fuzzer's memory limit sees a buffer sized from a claim. The
// listing may not be larger than its factor allows for the bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/guidedump/fuzz_support.h"
#include "guidedump/cli/system_local_time.h"
#include "guidedump/core/output_forms.h"

using namespace guidedump;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string listing =
      fuzz_output_of<listing_output>(data, size, "stdin", fuzz_mode::stream, system_local_time);
  fuzz_check_size("listing", listing.size(), k_listing_factor, size, "stdin");
  return 0;
}
