#pragma once
// A named-value table: rows of a value and its name, searched in order and
// ended by a row whose name is null (value 0xFFFFFFFF by convention, never
// compared). Writers print enumerations and bit sets through them.

#include <cstdint>

struct named_value {
  std::uint32_t value;
  const char* name;
};
