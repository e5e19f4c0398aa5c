#pragma once
// The check that a program's core compiles anywhere, a browser included,
// run over each core by its test: its sources, and every file of the
// repository they include, use the C++ standard library alone (no POSIX
// header, no C stream, no errno, no getopt), and hold no mutable variable
// at namespace scope or in a static local.

#include <filesystem>
#include <string>

namespace orvane::testing {

// Where a core lies: the repository, the directory of the headers the build
// generates (common/version.h), and the core's directory in the repository
// ("guidedump/core").
struct core_place {
  std::filesystem::path repository;
  std::filesystem::path generated;
  std::string core;
};

// Every include of a header outside the standard library, and every word
// of a C stream, errno or getopt in code, in the core and what it includes:
// one line a fault ("FILE:LINE: ..."), empty when there is none.
std::string library_faults(const core_place& place);

// Every variable that is neither const nor constexpr at namespace scope or
// in a static local, in the core and the repository files it includes but
// the generated ones: one line a fault, empty when there is none.
std::string state_faults(const core_place& place);

}  // namespace orvane::testing
