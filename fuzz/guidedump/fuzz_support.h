#pragma once
// What the guidedump fuzz targets share: quiet standard error, a listing
// that goes to /dev/null, and one run of a dump routine over the fuzzer's
// bytes as an open stream.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "guidedump/dump_writer.h"

// For LLVMFuzzerInitialize. Soft checks and parse failures print a line on
// standard error for every doubtful value. libFuzzer's -close_fd_mask=2
// silences them while keeping its own report and the sanitizers' on a copy
// of standard error, which closing stderr here would lose. It goes first, so
// a -close_fd_mask given on the command line still wins. The listing goes to
// /dev/null, so that every line form is still produced and handed to a
// stream.
inline void fuzz_quiet_setup(int* argc, char*** argv) {
  static std::vector<char*> g_args;
  static char g_quiet_flag[] = "-close_fd_mask=2";
  g_args.assign(*argv, *argv + *argc);
  g_args.insert(g_args.begin() + (g_args.empty() ? 0 : 1), g_quiet_flag);
  g_args.push_back(nullptr);
  *argc += 1;
  *argv = g_args.data();

  static std::FILE* const g_listing = std::fopen("/dev/null", "w");
  dump_set_output(g_listing);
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
  dump_open(block_name);
  dump(stream);
  dump_close();
  dump_flush();
  std::fclose(stream);
}
