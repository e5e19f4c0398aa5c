// Fuzz target: arbitrary bytes as a snapshot file, through the same path as
// file mode (dump_file on an open descriptor, inside a file block), in each
// output form: the listing, then JSON, which must be JSON Lines that parse,
// then XMLTV, which must be a well-formed XML document in UTF-8, then the
// byte map, whose lines must cover every byte once, in order. No form may
// write more than its factor allows for the bytes.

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
#include "guidedump/testing/output_checks_testing.h"

using namespace guidedump;

namespace {

void fail(const char* form, const std::string& fault, const std::string& output) {
  std::fprintf(stderr, "%s output is broken: %s\n%s\n", form, fault.c_str(),
               output.substr(0, 4096).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string listing_text = fuzz_output_of<listing_output>(
      data, size, "fuzz.snapshot", fuzz_mode::file, system_local_time);
  fuzz_check_size("listing", listing_text.size(), k_listing_factor, size, "fuzz.snapshot");

  const std::string json =
      fuzz_output_of<json_output>(data, size, "fuzz\xe9.snapshot", fuzz_mode::file);
  const std::string json_fault = json_lines_fault(json);
  if (!json_fault.empty()) fail("JSON", json_fault, json);
  fuzz_check_size("JSON", json.size(), k_json_factor, size, "fuzz\xe9.snapshot");

  const std::string xmltv =
      fuzz_output_of<xmltv_output>(data, size, "fuzz.snapshot", fuzz_mode::file);
  const std::string xml_error = xml_fault(xmltv);
  if (!xml_error.empty()) fail("XMLTV", xml_error, xmltv);
  fuzz_check_size("XMLTV", xmltv.size(), k_xmltv_factor, size, "");

  const std::string map =
      fuzz_output_of<map_output>(data, size, "fuzz.snapshot", fuzz_mode::file, false);
  const std::string map_fault = map_checks::map_fault(map, size);
  if (!map_fault.empty()) fail("map", map_fault, map);
  fuzz_check_size("map", map.size(), k_map_factor, size, "fuzz.snapshot");
  return 0;
}
