#pragma once
// The real programs the export tests run on guidedump's output (jq, xmllint,
// the xmltv tools): found in PATH; a missing one skips its test, naming the
// Debian package that has it, except under CI=true, where it fails.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_program.h"

namespace guidedump {

// The path of an executable named name in PATH, or "".
inline std::string find_program(const std::string& name) {
  const char* const path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    std::string candidate(dirs.substr(0, colon));
    if (candidate.empty()) candidate.push_back('.');
    candidate.push_back('/');
    candidate.append(name);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return "";
    dirs.remove_prefix(colon + 1);
  }
}

inline bool running_in_ci() {
  const char* const ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// Declares `variable`, the path of program; skips (or, in CI, fails) the
// test when it is missing.
#define REQUIRE_CLIENT(variable, program, package)                              \
  const std::string variable = ::guidedump::find_program(program);              \
  if (variable.empty()) {                                                       \
    if (::guidedump::running_in_ci())                                           \
      FAIL() << program " is missing: install the Debian package " package;     \
    GTEST_SKIP() << program " is missing: install the Debian package " package; \
  }

// jq's compact output of filter over json ("-c", one result a line); the
// run's status must be 0.
inline std::string jq(const std::string& jq_path, const std::string& json,
                      const std::string& filter, const std::vector<std::string>& extra = {}) {
  run_options options;
  options.stdin_data = json;
  options.use_stdin_data = true;
  std::vector<std::string> args = extra;
  args.push_back("-c");
  args.push_back(filter);
  const run_result r = run_program(jq_path, args, options);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

}  // namespace guidedump
