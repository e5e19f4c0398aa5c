#pragma once
// message_form: a form of a program's messages, in the table of every form
// that a core can give. A form is the message's line with a printf
// conversion for each part that varies ("Error parsing orvane show %zu").
// The page's module gives the tables to the page, which says each form in
// plain words; each core makes its messages only from forms of its table,
// checked where the message is written (is_listed), so that the table holds
// every message that the core can give.

#include <cstddef>
#include <string_view>

namespace orvane {

struct message_form {
  std::string_view name;     // the form's name, for the page's words for it
  std::string_view pattern;  // the line, a printf conversion for each varying part
};

// True when pattern is the pattern of a form of forms.
template <typename Forms>
constexpr bool is_listed(const Forms& forms, std::string_view pattern) {
  for (const message_form& form : forms) {
    if (form.pattern == pattern) return true;
  }
  return false;
}

// The conversions of a printf pattern one after another: the nth (from 0)
// as its length modifier and letter ("zu", "s", "d"), or "" past the last.
constexpr std::string_view nth_conversion(std::string_view pattern, std::size_t n) {
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] != '%') continue;
    if (at + 1 < pattern.size() && pattern[at + 1] == '%') {
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    while (end < pattern.size() &&
           std::string_view("hlzjt").find(pattern[end]) != std::string_view::npos)
      ++end;
    if (n == 0) return pattern.substr(at + 1, end + 1 - (at + 1));
    --n;
    at = end;
  }
  return {};
}

}  // namespace orvane
