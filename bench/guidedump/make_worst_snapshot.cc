// Writes a snapshot built to make one output form as large as it can be
// per input byte: "categories" (the listing's and the JSON's worst: guide
// channels that name 32 categories of 512 control bytes) or "credits" (the
// XMLTV form's worst: shows whose texts are a hundred one-letter names).
// Usage: make_worst_snapshot OUTPUT categories|credits COUNT

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "guidedump/testing/snapshot_builder.h"
#include "guidedump/testing/worst_case_snapshots.h"

using namespace guidedump;

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long count = argc == 4 ? std::strtoul(argv[3], &end, 10) : 0;
  const bool categories = argc == 4 && std::strcmp(argv[2], "categories") == 0;
  const bool credits = argc == 4 && std::strcmp(argv[2], "credits") == 0;
  if ((!categories && !credits) || *end != '\0' || count > 5'000'000) {
    std::fputs("usage: make_worst_snapshot OUTPUT categories|credits COUNT (at most 5000000)\n",
               stderr);
    return 2;
  }
  const auto n = static_cast<std::uint32_t>(count);
  const snapshot_source source =
      categories ? category_heavy_snapshot(n) : credits_heavy_snapshot(n);
  return write_snapshot_file("make_worst_snapshot", argv[1], build_snapshot(source)) ? 0 : 1;
}
