// Fuzz target: arbitrary bytes as a snapshot file, through the same path as
// file mode (dump_file on an open stream, inside a file block), in each
// output form: the listing, then JSON, which must be JSON Lines that parse,
// then XMLTV, which must be a well-formed XML document in UTF-8. No form may
// write more than its factor allows for the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/guidedump/fuzz_support.h"
#include "guidedump/cli/driver.h"
#include "guidedump/core/guide_dump.h"
#include "guidedump/core/json_writer.h"
#include "guidedump/testing/output_checks_testing.h"
#include "guidedump/core/xmltv_writer.h"

namespace {

void fail(const char* form, const std::string& fault, const std::string& output) {
  std::fprintf(stderr, "%s output is broken: %s\n%s\n", form, fault.c_str(), output.substr(0, 4096).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_quiet_setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string listing_text = fuzz_listing_of(data, size, "fuzz.snapshot", dump_file);
  fuzz_check_size("listing", listing_text.size(), k_listing_factor, size, "fuzz.snapshot");

  dump_writer& listing = dump_current_writer();
  message_sink& messages = current_message_sink();
  const std::string json = fuzz_output_of([&](output_buffer& out) {
    json_writer writer(out);
    json_message_sink sink(writer, messages);
    dump_set_writer(&writer);
    set_message_sink(&sink);
    fuzz_dump_bytes(data, size, "fuzz\xe9.snapshot", dump_file);
    set_message_sink(&messages);
    dump_set_writer(&listing);
  });
  const std::string json_fault = json_lines_fault(json);
  if (!json_fault.empty()) fail("JSON", json_fault, json);
  fuzz_check_size("JSON", json.size(), k_json_factor, size, "fuzz\xe9.snapshot");

  const std::string xmltv = fuzz_output_of([&](output_buffer& out) {
    xmltv_writer writer;
    set_snapshot_collector(&writer);
    fuzz_dump_bytes(data, size, "fuzz.snapshot", dump_file);
    set_snapshot_collector(nullptr);
    writer.write_document(out);
  });
  const std::string xml_error = xml_fault(xmltv);
  if (!xml_error.empty()) fail("XMLTV", xml_error, xmltv);
  fuzz_check_size("XMLTV", xmltv.size(), k_xmltv_factor, size, "");
  return 0;
}
