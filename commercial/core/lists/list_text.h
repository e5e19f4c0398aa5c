#pragma once
// list_text: the small pieces of text handling that the break list readers
// share: words of a line, counts, and words as messages show them.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "commercial/core/exact_time.h"

namespace commercial {

// Lines longer than this (line feed not counted) are refused as soon as
// they pass it, unless they are comments; a list line needs a few dozen
// bytes.
inline constexpr std::size_t k_break_line_limit = 4096;

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The text without the spaces and tabs at either end.
std::string_view trimmed(std::string_view text);

// The words of a line, split at runs of spaces and tabs; at most max_words
// are kept, and the result tells how many there were.
std::size_t split_words(std::string_view line, std::string_view* words, std::size_t max_words);

// A word of the list as a message shows it: printable ASCII only, cut short.
std::string shown(std::string_view word);

// The pieces one after another: a message built in one string.
std::string joined(std::initializer_list<std::string_view> pieces);

// What a message adds after the word of a time that did not read: " is not
// a time" or " is too large"; nullptr when it read.
const char* time_fault(time_status status);

// A count: decimal digits, no sign, within 64 bits.
bool parse_count(std::string_view word, std::uint64_t& count);

}  // namespace commercial
