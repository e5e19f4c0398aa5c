#pragma once
// Test helpers for the dump routines and the parsers: all that a piece of
// code prints through the text listing, as one string; all the messages it
// reports, as text; listings in UTC.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "guidedump/core/dump_writer.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/output_buffer.h"
#include "guidedump/core/text_writer.h"

// Runs print with the text listing going to an in-memory stream and returns
// all that it printed; the writer's flush must succeed.
template <typename F>
std::string listing_of(F print) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&data, &size);
  if (stream == nullptr) {
    ADD_FAILURE() << "open_memstream failed";
    return {};
  }
  {
    output_buffer out(stream);
    text_writer writer(out);
    dump_writer& previous = dump_current_writer();
    dump_set_writer(&writer);
    print();
    EXPECT_EQ(dump_flush(), 0);
    dump_set_writer(&previous);
  }
  std::fclose(stream);
  std::string text(data, size);
  std::free(data);
  return text;
}

// Collects the messages reported while it is installed, each as its line
// and a line feed, as standard error would show them.
class collected_messages final : public message_sink {
 public:
  collected_messages() : previous_(current_message_sink()) { set_message_sink(this); }
  ~collected_messages() override { set_message_sink(&previous_); }
  collected_messages(const collected_messages&) = delete;
  collected_messages& operator=(const collected_messages&) = delete;

  void report(message_kind, std::string_view line) override {
    text_.append(line);
    text_.push_back('\n');
  }
  const std::string& text() const { return text_; }

 private:
  message_sink& previous_;
  std::string text_;
};

// Every message that f reports, as standard error would show them.
inline std::string messages_of(const std::function<void()>& f) {
  collected_messages messages;
  f();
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
