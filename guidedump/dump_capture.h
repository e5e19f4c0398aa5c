#pragma once
// Test helpers for the dump routines: all that a piece of code prints
// through the dump writer, as one string, and listings in UTC.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "guidedump/dump_writer.h"

// Runs print with the writer pointed at an in-memory stream and returns all
// that it printed; the writer's flush must succeed.
template <typename F>
std::string listing_of(F print) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&data, &size);
  if (stream == nullptr) {
    ADD_FAILURE() << "open_memstream failed";
    return {};
  }
  dump_set_output(stream);
  print();
  EXPECT_EQ(dump_flush(), 0);
  dump_set_output(nullptr);
  std::fclose(stream);
  std::string text(data, size);
  std::free(data);
  return text;
}

// A test whose listings show their time stamps in UTC.
class utc_listing_test : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};
