// The core library compiles anywhere, a browser included (the check shared
// by both cores, tests/support/core_purity.h).

#include "tests/support/core_purity.h"

#include <gtest/gtest.h>

namespace guidedump {
namespace {

const orvane::testing::core_place k_core = {GUIDEDUMP_REPOSITORY_DIR, GUIDEDUMP_GENERATED_DIR,
                                            "guidedump/core"};

TEST(CorePurity, IncludesNothingButTheStandardLibraryAndUsesNoFileStream) {
  EXPECT_EQ(orvane::testing::library_faults(k_core), "");
}

TEST(CorePurity, HoldsNoMutableGlobalNorStaticLocal) {
  EXPECT_EQ(orvane::testing::state_faults(k_core), "");
}

}  // namespace
}  // namespace guidedump
