#include "commercial/message_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "commercial/test_index.h"

namespace {

// The program's sink writes each message to descriptor 2 exactly as given,
// byte for byte, with nothing added and nothing held back.
TEST(StandardErrorSink, WritesEachMessageToStandardErrorAsGiven) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fflush(stderr);
  const int saved = dup(2);
  ASSERT_GE(saved, 0);
  dup2(fileno(file), 2);
  const std::string binary("tab\t, nul \0 and no line feed", 28);
  standard_error_sink().report("*** ERROR: first\n\n");
  standard_error_sink().report(binary);
  standard_error_sink().report("");
  const std::string written = contents(2);
  dup2(saved, 2);
  close(saved);
  std::fclose(file);
  EXPECT_EQ(written, "*** ERROR: first\n\n" + binary);
}

}  // namespace
