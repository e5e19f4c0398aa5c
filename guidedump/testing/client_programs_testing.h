#pragma once
// What the export tests need to run the real programs on guidedump's output
// (jq, xmllint, the xmltv tools), found as every client program is
// (tests/support/client_program.h).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/client_program.h"
#include "tests/support/run_program.h"

namespace guidedump {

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
