// Writes a large index file for the benchmarks: record 0, then records one
// frame (about 1/30 s) apart with a little jitter, some already flagged,
// the other fields filled as a recorder would (offsets, sizes). With
// "alternating", the time stamps go back and forth instead, 5 s and 10^18 ns
// by turns; with "random", each lies anywhere in the first 5 * 10^6 s after
// record 1:
// orders that defeat a pass that expects rising times. With a count of
// breaks, the flagged records are that many single records spread evenly
// over the file instead, so that a view of the index has that many breaks.
// Usage: commercial_make_big_index <file> [records] [rising|alternating|random] [breaks]

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/be_cursor.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <file> [records] [order] [breaks]\n", argv[0]);
    return 1;
  }
  const std::uint64_t count =
      argc > 2 ? std::strtoull(argv[2], nullptr, 0) : std::uint64_t{1} << 25;
  const bool alternating = argc > 3 && std::strcmp(argv[3], "alternating") == 0;
  const bool random = argc > 3 && std::strcmp(argv[3], "random") == 0;
  if (argc > 3 && !alternating && !random && std::strcmp(argv[3], "rising") != 0) {
    std::fprintf(stderr, "%s: the order is rising, alternating or random, not %s\n", argv[0],
                 argv[3]);
    return 1;
  }
  const std::uint64_t breaks = argc > 4 ? std::strtoull(argv[4], nullptr, 0) : 0;
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<std::uint8_t> block(32 * 4096);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint64_t time = 1700000000ull * 1000000000ull;
  std::uint64_t offset = 0;
  for (std::uint64_t n = 0; n < count;) {
    std::size_t used = 0;
    for (; used < block.size() && n < count; used += 32, ++n) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      const auto jitter = static_cast<std::uint32_t>(state >> 40) % 2000;
      orvane::be_out_cursor c(block.data() + used, 32);
      put_u8(c, static_cast<std::uint8_t>(n % 3 == 0 ? 0x10 : 0x20));
      // Record n is a break of its own where n * breaks / count steps on.
      const bool flagged =
          breaks != 0 ? (n * breaks) / count != ((n + 1) * breaks) / count : (n / 5000) % 7 == 3;
      put_u8(c, static_cast<std::uint8_t>(flagged ? 0x01 : 0x00));
      put_u16(c, static_cast<std::uint32_t>(n));
      put_u8(c, 0);
      put_u8(c, static_cast<std::uint8_t>(state >> 56));
      put_u16(c, 0x0102);
      put_u32(c, static_cast<std::uint32_t>(offset >> 32));
      put_u32(c, static_cast<std::uint32_t>(offset));
      std::uint64_t timestamp = time + jitter;
      if (alternating) timestamp = n % 2 == 1 ? 5000000000ull : 1000000000000000000ull;
      if (random) timestamp = n == 1 ? 0 : (state >> 11) % 5000000000000000ull;
      put_u64(c, timestamp);
      put_u64(c, state);
      time += 33366667;
      offset += 12000 + (state >> 50);
    }
    if (std::fwrite(block.data(), 1, used, out) != used) {
      std::perror(argv[1]);
      return 1;
    }
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
