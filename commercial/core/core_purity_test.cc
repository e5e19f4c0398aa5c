// The core compiles anywhere, a browser included (the check shared by both
// cores, tests/support/core_purity.h).

#include "tests/support/core_purity.h"

#include <gtest/gtest.h>

namespace commercial {

namespace {

const orvane::testing::core_place k_core = {COMMERCIAL_SOURCE_ROOT, COMMERCIAL_GENERATED_DIR,
                                            "commercial/core"};

TEST(CorePurity, TheCoreAndWhatItIncludesUseNoPosixHeaderNorCStream) {
  EXPECT_EQ(orvane::testing::library_faults(k_core), "");
}

TEST(CorePurity, TheCoreHoldsNoMutableVariableOutsideAFunction) {
  EXPECT_EQ(orvane::testing::state_faults(k_core), "");
}

}  // namespace

}  // namespace commercial
