#include "commercial/cli/standard_error_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/run_program.h"

namespace commercial {

namespace {

// The program's sink writes each line to descriptor 2 byte for byte, with
// its line feed and nothing else added, and nothing held back.
TEST(StandardErrorSink, WritesEachLineAndItsLineFeedToStandardError) {
  temp_dir scratch;
  const int file = open(scratch.file("stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  std::fflush(stderr);
  const int saved = dup(2);
  ASSERT_GE(saved, 0);
  dup2(file, 2);
  close(file);
  const std::string binary("tab\t, nul \0 and no line feed", 28);
  standard_error_sink().report(orvane::message_kind::error, "*** ERROR: first");
  standard_error_sink().report(orvane::message_kind::error, "");
  standard_error_sink().report(orvane::message_kind::note, binary);
  dup2(saved, 2);
  close(saved);
  EXPECT_EQ(read_file(scratch.file("stderr")), "*** ERROR: first\n\n" + binary + "\n");
}

}  // namespace

}  // namespace commercial
