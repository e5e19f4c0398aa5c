#pragma once
// A message sink for in-process tests and fuzz targets: it keeps every
// line reported, in order, instead of printing it.

#include <string>
#include <string_view>
#include <vector>

#include "common/message_sink.h"

namespace commercial {

class collecting_sink final : public orvane::message_sink {
 public:
  struct kept_line {
    orvane::message_kind kind;
    std::string text;  // without its line feed
  };
  void report(orvane::message_kind kind, std::string_view line) override {
    lines_.push_back({kind, std::string(line)});
  }
  const std::vector<kept_line>& lines() const { return lines_; }
  // Every line and its line feed, one after another, as standard error
  // would show them.
  std::string text() const {
    std::string all;
    for (const kept_line& l : lines_) all += l.text + '\n';
    return all;
  }

 private:
  std::vector<kept_line> lines_;
};

}  // namespace commercial
