/*
 * Compares the whole --version text, line feeds included, for one program name.
 */
#include "common/version_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VersionText, NamesTheProgramThePackageAndTheLicence) {
  // The version comes from k_version, so changing it needs no edit here.
  EXPECT_EQ(orvane::version_text("guidedump"), std::string("guidedump (orvane tools) ") +
                                                   orvane::k_version +
                                                   "\nCopyright (C) 2026 the orvane tools authors\n"
                                                   "License: MIT\n");
}

}  // namespace
