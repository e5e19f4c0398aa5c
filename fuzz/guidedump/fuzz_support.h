#pragma once
// What the guidedump fuzz targets share: messages that are formatted and
// dropped, a listing that goes to /dev/null, and one run of a dump routine
// over the fuzzer's bytes as an open stream.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "guidedump/core/dump_writer.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/output_buffer.h"
#include "guidedump/core/output_factors.h"
#include "guidedump/core/text_writer.h"

// Soft checks and parse failures report a message for every doubtful
// value; they are made whole and dropped, so that standard error keeps
// only the fuzzer's and the sanitizers' reports.
class dropped_messages final : public message_sink {
 public:
  void report(message_kind, std::string_view line) override { bytes_ += line.size(); }

 private:
  std::size_t bytes_ = 0;
};

// For LLVMFuzzerInitialize. The listing goes to /dev/null, so that every
// line form is still produced and handed to a stream.
inline void fuzz_quiet_setup(int*, char***) {
  static dropped_messages g_messages;
  static output_buffer g_listing(std::fopen("/dev/null", "w"));
  static text_writer g_writer(g_listing);
  set_message_sink(&g_messages);
  dump_set_writer(&g_writer);
}

// For LLVMFuzzerTestOneInput: `dump` reads the bytes as a stream, inside a
// block named `block_name`, as the program runs it.
inline void fuzz_dump_bytes(const std::uint8_t* data, std::size_t size, const char* block_name,
                            int (*dump)(std::FILE*)) {
  // fmemopen wants a buffer even for an empty input; nothing writes to it.
  static std::uint8_t empty = 0;
  void* const bytes = size == 0 ? &empty : const_cast<std::uint8_t*>(data);
  std::FILE* const stream = fmemopen(bytes, size, "r");
  if (stream == nullptr) return;
  dump_open_input(block_name);
  dump(stream);
  dump_close_input();
  dump_flush();
  std::fclose(stream);
}

// What write printed into an output buffer, as text.
template <typename F>
std::string fuzz_output_of(F write) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* const stream = open_memstream(&data, &size);
  if (stream == nullptr) std::abort();
  {
    output_buffer out(stream);
    write(out);
    if (out.flush() != 0) std::abort();
  }
  std::fclose(stream);
  std::string text(data, size);
  std::free(data);
  return text;
}

// The listing of the bytes as dump runs them, inside a block named
// block_name.
inline std::string fuzz_listing_of(const std::uint8_t* data, std::size_t size, const char* block_name,
                                   int (*dump)(std::FILE*)) {
  return fuzz_output_of([&](output_buffer& out) {
    text_writer writer(out);
    dump_writer& quiet = dump_current_writer();
    dump_set_writer(&writer);
    fuzz_dump_bytes(data, size, block_name, dump);
    dump_set_writer(&quiet);
  });
}

// Ends the run when a form wrote more than its factor allows for an input
// of input_size bytes named by name.
inline void fuzz_check_size(const char* form, std::size_t output_size, std::size_t factor, std::size_t input_size,
                            std::string_view name) {
  const std::size_t bound = output_bound(factor, input_size, name.size());
  if (output_size <= bound) return;
  std::fprintf(stderr, "%s output of %zu bytes for %zu input bytes is more than %zu\n", form, output_size, input_size,
               bound);
  std::abort();
}

