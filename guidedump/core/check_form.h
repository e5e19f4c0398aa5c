#pragma once
// The --check form: no listing (the null writer), only the messages, and a
// status that says whether every input parsed whole with no soft check.

#include <string_view>

#include "guidedump/core/messages.h"

// Passes every message on and remembers whether any says the input is
// damaged: a soft check, an input cut short, a section refused. A note
// ("Skipping channel") is normal data; a read error has its own status.
class check_sink final : public message_sink {
 public:
  explicit check_sink(message_sink& next) : next_(next) {}
  void report(message_kind kind, std::string_view line) override {
    if (kind == message_kind::soft_check || kind == message_kind::parse_error) damaged_ = true;
    next_.report(kind, line);
  }
  bool damaged() const { return damaged_; }

 private:
  message_sink& next_;
  bool damaged_ = false;
};
