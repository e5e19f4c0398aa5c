#pragma once
// Test helpers for the dump routines and the parsers: all that a piece of
// code prints through the text listing, as one string; all the messages it
// reports, as text; listings in UTC.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "common/byte_sink.h"
#include "guidedump/cli/system_local_time.h"
#include "guidedump/core/dump_writer.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/output_buffer.h"
#include "guidedump/core/text_writer.h"

namespace guidedump {

// Runs print with a text listing writer, in the program's local time, and
// returns all that it printed; the writer's flush must succeed.
template <typename F>
std::string listing_of(F print) {
  orvane::memory_sink sink;
  output_buffer out(sink);
  text_writer writer(out, system_local_time);
  print(static_cast<dump_writer&>(writer));
  EXPECT_EQ(writer.flush(), 0);
  return sink.bytes();
}

// Collects the messages reported to it, each as its line and a line feed,
// as standard error would show them.
class collected_messages final : public message_sink {
 public:
  void report(message_kind, std::string_view line) override {
    text_.append(line);
    text_.push_back('\n');
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Every message that f reports to the sink it is given, as standard error
// would show them.
template <typename F>
std::string messages_of(F f) {
  collected_messages messages;
  f(static_cast<message_sink&>(messages));
  return messages.text();
}

// A test whose listings show their time stamps in UTC.
class utc_listing_test : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

}  // namespace guidedump
