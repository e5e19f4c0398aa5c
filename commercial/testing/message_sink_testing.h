#pragma once
// A message sink for in-process tests and fuzz targets: it keeps every
// message, in order, instead of printing it.

#include <string>
#include <string_view>
#include <vector>

#include "commercial/core/message_sink.h"

namespace commercial {

class collecting_sink final : public message_sink {
 public:
  void report(std::string_view text) override { messages_.emplace_back(text); }
  const std::vector<std::string>& messages() const { return messages_; }
  // Every message, one after another, as standard error would show them.
  std::string text() const {
    std::string all;
    for (const std::string& message : messages_) all += message;
    return all;
  }

 private:
  std::vector<std::string> messages_;
};

}  // namespace commercial
