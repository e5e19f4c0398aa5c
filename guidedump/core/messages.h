#pragma once
// The messages of guidedump, and the sink they go to. Parsers and the
// reading loops report to the sink they are given and never print: the
// program's output form keeps what it needs of each message and passes it
// on to standard error; tests collect them as text.

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "common/message_sink.h"
#include "guidedump/core/message_forms.h"

namespace guidedump {

// The kinds of guidedump's messages: a soft check ("Unexpected <expression>
// <module>:<line>") is a warning; "Skipping channel N: 0" a note; an input
// that ends early or announces too much, or that cannot be opened or read,
// an error.
using orvane::message_kind;
using orvane::message_sink;

// True when a value of type T is what the printf conversion takes.
template <typename T>
constexpr bool takes(std::string_view conversion) {
  using U = std::decay_t<T>;
  if (conversion == "s") return std::is_same_v<U, const char*> || std::is_same_v<U, char*>;
  if (conversion == "d") return std::is_same_v<U, int>;
  if (conversion == "ld") return std::is_same_v<U, long>;
  if (conversion == "u") return std::is_same_v<U, unsigned>;
  if (conversion == "zu") return std::is_same_v<U, std::size_t>;
  if (conversion == "llu") return std::is_same_v<U, unsigned long long>;
  return false;
}

// The pattern of a message: one of k_message_forms, whose conversions take
// the values Args in their order, or the program does not compile.
template <typename... Args>
class listed_format {
 public:
  // Not explicit: a call writes the pattern as a literal.
  consteval listed_format(const char* pattern) : pattern_(pattern) {  // NOLINT
    if (!orvane::is_listed(k_message_forms, pattern))
      throw "a message whose form is not in k_message_forms";
    std::size_t n = 0;
    const bool all_taken = (takes<Args>(orvane::nth_conversion(pattern, n++)) && ...);
    if (!all_taken || !orvane::nth_conversion(pattern, n).empty()) {
      throw "a message whose values are not what its pattern's conversions take";
    }
  }
  const char* pattern() const { return pattern_; }

 private:
  const char* pattern_;
};

// Formats a message of a pattern whose values have been checked, printf-style,
// and reports it to sink.
void report_formatted(message_sink& sink, message_kind kind, const char* pattern, ...);

// Formats a message of one of k_message_forms and reports it to sink.
template <typename... Args>
void report_message(message_sink& sink, message_kind kind,
                    listed_format<std::type_identity_t<Args>...> format, Args... args) {
  report_formatted(sink, kind, format.pattern(), args...);
}

}  // namespace guidedump
