#pragma once
// The text of --version, the same for both programs but for the name.

#include <string>
#include <string_view>

#include "common/version.h"

namespace orvane {

inline constexpr char k_copyright_text[] =
    "Copyright (C) 2026 the orvane tools authors\n"
    "License: MIT\n";

// "PROGRAM (orvane tools) VERSION", then the copyright and the licence.
inline std::string version_text(std::string_view program) {
  std::string text(program);
  text.append(" (").append(k_package_name).append(") ").append(k_version).append("\n");
  return text.append(k_copyright_text);
}

}  // namespace orvane
