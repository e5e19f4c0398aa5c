#pragma once
// The real client programs some black-box tests run beside the built ones
// (ffprobe, comskip, man, mandoc...): found on PATH; a missing one skips its
// test naming the Debian package that has it, except under CI=true, where it
// fails the test.

#include <gtest/gtest.h>

#include <string>

// The program's path on PATH, or "" when there is none.
std::string find_client_program(const std::string& name);

// True when the environment has CI=true: a missing client is then a failure.
bool client_programs_required();

// Declares `variable`, the path of the program `name`, or ends the test: a
// skip naming its package, a failure under CI.
#define REQUIRE_PROGRAM(variable, name, package)                                                   \
  const std::string variable = find_client_program(name);                                          \
  if (variable.empty()) {                                                                          \
    if (client_programs_required()) FAIL() << name << " is missing: install the package " package; \
    GTEST_SKIP() << name << " is missing: install the Debian package " package;                    \
  }
