#pragma once
// What the guidedump fuzz targets share: messages that are formatted and
// dropped, and one run of the shell's file or standard-input mode over the
// fuzzer's bytes as a file in memory, in an output form, inside a block.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "common/byte_sink.h"
#include "common/descriptor_io.h"
#include "common/unique_fd.h"
#include "guidedump/cli/driver.h"
#include "guidedump/cli/input_reader.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/output_factors.h"

namespace guidedump {

// Soft checks and parse failures report a message for every doubtful
// value; they are made whole and dropped, so that standard error keeps
// only the fuzzer's and the sanitizers' reports.
class dropped_messages final : public message_sink {
 public:
  void report(message_kind, std::string_view line) override { bytes_ += line.size(); }

 private:
  std::size_t bytes_ = 0;
};

enum class fuzz_mode {
  file,   // dump_file, as for a file named on the command line
  stream  // dump_stream, as for standard input
};

// What a Form, made over a byte sink, the extra arguments and the dropped
// messages, writes for the bytes read in mode, inside a block named
// block_name, as the program runs it.
template <typename Form, typename... Args>
std::string fuzz_output_of(const std::uint8_t* data, std::size_t size, const char* block_name,
                           fuzz_mode mode, Args... args) {
  const orvane::unique_fd fd(memfd_create("fuzz", MFD_CLOEXEC));
  if (!fd.valid() || orvane::write_all(fd.get(), std::span<const std::uint8_t>(data, size)) != 0 ||
      lseek(fd.get(), 0, SEEK_SET) != 0) {
    std::abort();
  }
  dropped_messages messages;
  orvane::memory_sink out;
  {
    Form form(out, args..., messages);
    form.begin_input(block_name);
    if (mode == fuzz_mode::file) {
      dump_file(fd.get(), form);
    } else {
      input_reader in(fd.get());
      dump_stream(in, form);
    }
    form.end_input();
    if (form.finish() != 0) std::abort();
  }
  return out.bytes();
}

// Ends the run when a form wrote more than its factor allows for an input
// of input_size bytes named by name.
inline void fuzz_check_size(const char* form, std::size_t output_size, std::size_t factor,
                            std::size_t input_size, std::string_view name) {
  const std::size_t bound = output_bound(factor, input_size, name.size());
  if (output_size <= bound) return;
  std::fprintf(stderr, "%s output of %zu bytes for %zu input bytes is more than %zu\n", form,
               output_size, input_size, bound);
  std::abort();
}

}  // namespace guidedump
