// Replays seed corpora through a fuzz target's LLVMFuzzerTestOneInput,
// without libFuzzer, so that the normal builds run every seed once as a
// test: an input that once crashed a target keeps failing the suite.
// Usage: replay_TARGET DIRECTORY...
//
// Each input is handed over as libFuzzer hands it: in a heap buffer of
// exactly its size, so the sanitizers see a read past its end. The name of
// each input goes to standard output before it runs, so a crash names it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Defined by the targets that set something up once; null for the others.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

struct corpus_input {
  std::string name;
  std::string bytes;
};

// Every regular file of the directory, in name order, read before the target
// starts: a target may change the working directory when it sets up.
bool read_corpus(const std::filesystem::path& directory, std::vector<corpus_input>& inputs) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  if (error) {
    std::fprintf(stderr, "Couldn't read %s: %s\n", directory.c_str(), error.message().c_str());
    return false;
  }
  if (files.empty()) {
    std::fprintf(stderr, "No inputs in %s\n", directory.c_str());
    return false;
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::filesystem::file_size(file, error), '\0');
    if (error || !in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      std::fprintf(stderr, "Couldn't read %s\n", file.c_str());
      return false;
    }
    inputs.push_back({file.string(), std::move(bytes)});
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: replay_TARGET DIRECTORY...\n", stderr);
    return 2;
  }
  std::vector<corpus_input> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!read_corpus(argv[i], inputs)) return 1;
  }

  // The target sees only the program name, as if run with no options.
  if (LLVMFuzzerInitialize != nullptr) {
    int target_argc = 1;
    char* target_args[] = {argv[0], nullptr};
    char** target_argv = target_args;
    LLVMFuzzerInitialize(&target_argc, &target_argv);
  }
  for (const corpus_input& input : inputs) {
    std::printf("%s\n", input.name.c_str());
    std::fflush(stdout);
    const auto copy =
        std::make_unique<std::uint8_t[]>(input.bytes.size() + (input.bytes.empty() ? 1 : 0));
    std::memcpy(copy.get(), input.bytes.data(), input.bytes.size());
    LLVMFuzzerTestOneInput(copy.get(), input.bytes.size());
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
