// list_text: words, counts and shown words of break lists.
#include "commercial/core/lists/list_text.h"

#include <limits>

namespace commercial {

// Cuts a line of a break list into words, reads counts and builds the words of messages. trimmed
// and split_words return views into the caller's text, which must outlive them, while shown and
// joined return strings of their own. parse_count and time_fault tell of a fault through their
// result and leave the message to the caller.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::size_t split_words(std::string_view line, std::string_view* words, std::size_t max_words) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < line.size();) {
    if (is_blank(line[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < line.size() && !is_blank(line[end])) ++end;
    // Words past max_words are counted but not stored, so a caller can see that a line had too
    // many.
    if (count < max_words) words[count] = line.substr(at, end - at);
    ++count;
    at = end;
  }
  return count;
}

std::string shown(std::string_view word) {
  constexpr std::size_t k_shown_limit = 40;
  std::string text;
  for (std::size_t i = 0; i < word.size() && i < k_shown_limit; ++i) {
    const char c = word[i];
    text += c >= 0x20 && c < 0x7F ? c : '?';
  }
  if (word.size() > k_shown_limit) text += "...";
  return text;
}

std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

bool parse_count(std::string_view word, std::uint64_t& count) {
  if (word.empty()) return false;
  std::uint64_t value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, which would wrap: after 1844674407370955161 the digit 5
    // gives the largest 64-bit count and passes, and 6 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  count = value;
  return true;
}

const char* time_fault(time_status status) {
  switch (status) {
    case time_status::ok:
      break;
    case time_status::not_a_time:
      return " is not a time";
    case time_status::too_large:
      return " is too large";
  }
  return nullptr;
}

}  // namespace commercial
