/*
 * Checks library_faults and state_faults against a small source tree that is written anew into a
 * temporary directory for each test. The fixture lays down files that must give an empty report;
 * the fault cases then add a header and a faulty.cc and compare the whole report, so the order,
 * line numbers and wording of the faults are fixed here too.
 */
#include "tests/support/core_purity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"

namespace {

// A core of ten sound files in a scratch repository, and one file more
// that holds the fault of a case.
class CorePurity : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(scratch_.file("generated/common"));
    std::filesystem::create_directories(scratch_.file("p/core"));
    std::filesystem::create_directories(scratch_.file("common"));
    // A mutable global that the sound files reach through common/shared.h: the sound case still
    // expects an empty report, so state_faults has to leave headers of the generated folder out.
    write_file(scratch_.file("generated/common/version.h"), "inline int k_count = 0;\n");
    write_file(scratch_.file("common/shared.h"), "#pragma once\n#include \"common/version.h\"\n");
    for (int i = 0; i < 10; ++i) {
      // The text comes close to several faults without having one: stream words and a static
      // inside a comment, stdout inside a string literal, constants at namespace scope, and a
      // static local that is const.
      write_file(scratch_.file("p/core/sound" + std::to_string(i) + ".h"),
                 "#pragma once\n#include <cstdio>\n#include \"common/shared.h\"\n"
                 "// FILE and errno in a comment, static int n; too.\n"
                 "constexpr int k_size = 4;\nconst char* const k_text = \"stdout\";\n"
                 "int next(int n) {\n  static const int k_step = 1;\n  return n + k_step;\n}\n");
    }
    // A test beside the core is no part of it.
    write_file(scratch_.file("p/core/sound_test.cc"), "#include <unistd.h>\nint g_count;\n");
  }

  orvane::testing::core_place place() const {
    return {scratch_.path(), scratch_.file("generated"), "p/core"};
  }

  temp_dir scratch_;
};

TEST_F(CorePurity, FindsNoFaultInASoundCore) {
  EXPECT_EQ(orvane::testing::library_faults(place()), "");
  EXPECT_EQ(orvane::testing::state_faults(place()), "");
}

TEST_F(CorePurity, NamesEachHeaderOutsideTheStandardLibraryAndEachStreamWord) {
  // This fault lies outside p/core and is expected under its own path and line, so the check has
  // to follow quoted includes out of the core.
  write_file(scratch_.file("common/posix.h"), "#pragma once\n#include <sys/stat.h>\n");
  write_file(scratch_.file("p/core/faulty.cc"),
             "#include <unistd.h>\n#include \"common/posix.h\"\n#include \"p/core/gone.h\"\n"
             "void f() { std::fputs(\"x\", stderr); if (errno) {} }\n");
  EXPECT_EQ(orvane::testing::library_faults(place()),
            "common/posix.h:2: includes <sys/stat.h>, which is no standard header\n"
            "p/core/faulty.cc:1: includes <unistd.h>, which is no standard header\n"
            "p/core/faulty.cc:3: includes \"p/core/gone.h\", which is in neither the repository "
            "nor the build\n"
            "p/core/faulty.cc:4: names stderr\n"
            "p/core/faulty.cc:4: names errno\n");
}

TEST_F(CorePurity, NamesEachMutableGlobalAndStaticLocal) {
  write_file(scratch_.file("common/counter.h"), "#pragma once\ninline int g_counter = 0;\n");
  write_file(scratch_.file("p/core/faulty.cc"),
             "#include \"common/counter.h\"\n"
             "int g_calls;\n"
             "/* a comment\n   of two lines */\n"
             "int count() {\n  static int calls = 0;\n  return ++calls;\n}\n");
  EXPECT_EQ(orvane::testing::state_faults(place()),
            "common/counter.h:2: inline int g_counter = 0;\n"
            "p/core/faulty.cc:2: int g_calls;\n"
            "p/core/faulty.cc:6:   static int calls = 0;\n");
}

}  // namespace
