// Fuzz target: arbitrary bytes as standard input, through the same path as
// the standard-input mode (dump_stream inside a "stdin" block). Sections
// that the bytes announce but do not hold must cost no more than the bytes
// given; the fuzzer's memory limit sees a buffer sized from a claim. The
// listing and the byte map may not be larger than their factors allow for
// the bytes, and the map's lines must cover every byte once, in order.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/guidedump/fuzz_support.h"
#include "guidedump/cli/system_local_time.h"
#include "guidedump/core/map_output.h"
#include "guidedump/core/output_forms.h"
#include "guidedump/testing/map_checks_testing.h"

using namespace guidedump;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string listing =
      fuzz_output_of<listing_output>(data, size, "stdin", fuzz_mode::stream, system_local_time);
  fuzz_check_size("listing", listing.size(), k_listing_factor, size, "stdin");

  const std::string map = fuzz_output_of<map_output>(data, size, "stdin", fuzz_mode::stream, false);
  const std::string fault = map_checks::map_fault(map, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "map output is broken: %s\n%s\n", fault.c_str(),
                 map.substr(0, 4096).c_str());
    std::abort();
  }
  fuzz_check_size("map", map.size(), k_map_factor, size, "stdin");
  return 0;
}
