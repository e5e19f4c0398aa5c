// The benchmark snapshots' source of values: xorshift64*, small, fast and
// the same on every machine, so that each generator writes the same bytes
// everywhere; each generator gives its own seed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace guidedump::bench {

struct generator {
  std::uint64_t state;
  std::uint32_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<std::uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
  }
  std::uint32_t below(std::uint32_t n) { return next() % n; }
  bool chance(std::uint32_t percent) { return below(100) < percent; }
  template <std::size_t N>
  const char* pick(const char* const (&words)[N]) {
    return words[below(static_cast<std::uint32_t>(N))];
  }
};

}  // namespace guidedump::bench
