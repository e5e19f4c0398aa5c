// The core library compiles anywhere, a browser included: its sources, and
// every file of the repository they include, use the C++ standard library
// alone (no POSIX header, no FILE stream), and hold no mutable variable at
// namespace scope or in a static local.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace guidedump {
namespace {

// The headers of the C++ standard library, with the C library's in both
// spellings.
const std::set<std::string> k_standard_headers = {
    "algorithm",
    "any",
    "array",
    "atomic",
    "bit",
    "bitset",
    "cassert",
    "cctype",
    "cerrno",
    "cfloat",
    "charconv",
    "chrono",
    "cinttypes",
    "climits",
    "clocale",
    "cmath",
    "compare",
    "concepts",
    "cstdarg",
    "cstddef",
    "cstdint",
    "cstdio",
    "cstdlib",
    "cstring",
    "ctime",
    "cuchar",
    "cwchar",
    "cwctype",
    "deque",
    "exception",
    "format",
    "forward_list",
    "functional",
    "initializer_list",
    "iomanip",
    "ios",
    "iosfwd",
    "iostream",
    "istream",
    "iterator",
    "limits",
    "list",
    "map",
    "memory",
    "new",
    "numbers",
    "numeric",
    "optional",
    "ostream",
    "queue",
    "random",
    "ranges",
    "ratio",
    "set",
    "source_location",
    "span",
    "sstream",
    "stack",
    "stdexcept",
    "string",
    "string_view",
    "system_error",
    "tuple",
    "type_traits",
    "typeinfo",
    "unordered_map",
    "unordered_set",
    "utility",
    "variant",
    "vector",
    "version",
    "assert.h",
    "ctype.h",
    "errno.h",
    "float.h",
    "inttypes.h",
    "limits.h",
    "locale.h",
    "math.h",
    "stdarg.h",
    "stddef.h",
    "stdint.h",
    "stdio.h",
    "stdlib.h",
    "string.h",
    "time.h",
    "uchar.h",
    "wchar.h",
    "wctype.h",
};

const std::filesystem::path k_core = GUIDEDUMP_SOURCE_DIR;
const std::filesystem::path k_repository = k_core.parent_path().parent_path();
// Where the build writes the headers it generates (common/version.h).
const std::filesystem::path k_generated = GUIDEDUMP_GENERATED_DIR;

bool is_test(const std::filesystem::path& file) { return file.stem().string().ends_with("_test"); }

// The core's own sources: core/*.h and core/*.cc, tests left out.
std::vector<std::filesystem::path> core_sources() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(k_core)) {
    const std::filesystem::path& file = entry.path();
    if ((file.extension() == ".h" || file.extension() == ".cc") && !is_test(file))
      files.push_back(file);
  }
  return files;
}

std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line without its // comment and its string literals, roughly: enough
// that a word in a comment or a message is not taken for code.
std::string code_of(const std::string& line) {
  static const std::regex k_literal(R"("([^"\\]|\\.)*")");
  std::string code = std::regex_replace(line, k_literal, "\"\"");
  const std::size_t comment = code.find("//");
  return comment == std::string::npos ? code : code.substr(0, comment);
}

// The core's sources and every repository file they include, transitively.
std::set<std::filesystem::path> core_closure() {
  static const std::regex k_local_include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::set<std::filesystem::path> seen;
  std::vector<std::filesystem::path> pending = core_sources();
  while (!pending.empty()) {
    const std::filesystem::path file = pending.back();
    pending.pop_back();
    if (!seen.insert(file).second) continue;
    for (const std::string& line : lines_of(file)) {
      std::smatch match;
      if (!std::regex_search(line, match, k_local_include)) continue;
      const std::filesystem::path in_repository = k_repository / match[1].str();
      const std::filesystem::path generated = k_generated / match[1].str();
      if (std::filesystem::exists(in_repository)) {
        pending.push_back(in_repository);
      } else if (std::filesystem::exists(generated)) {
        pending.push_back(generated);
      } else {
        ADD_FAILURE() << file << " includes " << match[1]
                      << ", which is in neither the repository nor the build";
      }
    }
  }
  return seen;
}

TEST(CoreLibrary, IncludesNothingButTheStandardLibraryAndUsesNoFileStream) {
  static const std::regex k_system_include(R"(^\s*#\s*include\s+<([^>]+)>)");
  static const std::regex k_file_stream(R"(\bFILE\b)");
  const std::set<std::filesystem::path> files = core_closure();
  EXPECT_GT(files.size(), 20u);
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::vector<std::string> lines = lines_of(file);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::smatch match;
      if (std::regex_search(lines[i], match, k_system_include)) {
        EXPECT_TRUE(k_standard_headers.contains(match[1].str()))
            << "line " << i + 1 << " includes <" << match[1]
            << ">, which is no standard header (a POSIX one?)";
      }
      EXPECT_FALSE(std::regex_search(code_of(lines[i]), k_file_stream))
          << "line " << i + 1 << ": " << lines[i];
    }
  }
}

// A variable at namespace scope (the style leaves those lines unindented)
// that is neither const nor constexpr, or a static local that is not.
TEST(CoreLibrary, HoldsNoMutableGlobal) {
  static const std::regex k_constant_or_no_variable(
      R"(^(#|\}|namespace\b|using\b|typedef\b|class\b|struct\b|enum\b|template\b|extern\b|const\b|constexpr\b|)"
      R"(inline (const|constexpr)\b|static (const|constexpr)\b|friend\b|public:|private:|protected:))");
  static const std::regex k_mutable_static_local(
      R"(^\s+static\s+(?!const\b|constexpr\b)[^(]*(=|;|\{)\s*$)");
  for (const std::filesystem::path& file : core_closure()) {
    if (file.string().rfind(k_repository.string() + "/guidedump/", 0) != 0) continue;
    SCOPED_TRACE(file.string());
    const std::vector<std::string> lines = lines_of(file);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string code = code_of(lines[i]);
      if (code.empty() || code.find_first_not_of(" \t") == std::string::npos) continue;
      const bool unindented = code[0] != ' ' && code[0] != '\t';
      const char last = code.back();
      // A variable's initializer follows " = " (a function's parameters may hold one).
      const bool no_call = code.substr(0, code.find(" = ")).find('(') == std::string::npos;
      if (unindented && (last == ';' || last == '{') && no_call) {
        EXPECT_TRUE(std::regex_search(code, k_constant_or_no_variable))
            << "line " << i + 1 << ": " << lines[i];
      }
      EXPECT_FALSE(std::regex_search(code, k_mutable_static_local))
          << "line " << i + 1 << ": " << lines[i];
    }
  }
}

}  // namespace
}  // namespace guidedump
