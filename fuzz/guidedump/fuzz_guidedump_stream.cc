// Fuzz target: arbitrary bytes as standard input, through the same path as
// the standard-input mode (dump_stream inside a "stdin" block), with the
// listing written to /dev/null so that every line form is still produced
// and handed to a stream. Sections that the bytes announce but do not hold
// must cost no more than the bytes given; the fuzzer's memory limit sees a
// buffer sized from a claim.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "guidedump/driver.h"
#include "guidedump/dump_writer.h"

namespace {

std::FILE* g_listing = nullptr;
std::vector<char*> g_args;
char g_quiet_flag[] = "-close_fd_mask=2";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Every doubtful value prints a line on standard error; -close_fd_mask=2
  // silences them and keeps libFuzzer's and the sanitizers' reports. It goes
  // first, so a -close_fd_mask given on the command line still wins.
  g_args.assign(*argv, *argv + *argc);
  g_args.insert(g_args.begin() + (g_args.empty() ? 0 : 1), g_quiet_flag);
  g_args.push_back(nullptr);
  *argc += 1;
  *argv = g_args.data();

  g_listing = std::fopen("/dev/null", "w");
  dump_set_output(g_listing);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // fmemopen wants a buffer even for an empty input; nothing writes to it.
  static std::uint8_t empty = 0;
  void* const bytes = size == 0 ? &empty : const_cast<std::uint8_t*>(data);
  std::FILE* const stream = fmemopen(bytes, size, "r");
  if (stream == nullptr) return 0;
  dump_open("stdin");
  dump_stream(stream);
  dump_close();
  dump_flush();
  std::fclose(stream);
  return 0;
}
