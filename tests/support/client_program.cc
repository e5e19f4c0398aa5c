/*
 * Looks up client programs by name, folder by folder along PATH, and reads from the environment
 * whether a missing one must fail its test.
 */
#include "tests/support/client_program.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

std::string find_client_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty PATH entry means the current folder.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

bool client_programs_required() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}
