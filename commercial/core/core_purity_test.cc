// The core compiles anywhere: no file of commercial/core, nor any file it
// includes from the repository, names a POSIX header, a C stream, errno or
// getopt, and none holds a mutable variable at namespace scope.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace commercial {

namespace {

const std::filesystem::path k_root = COMMERCIAL_SOURCE_ROOT;

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The code without its comments and the contents of its literals, so that
// a message that names "FILE PROCESSING COMPLETE" is no C stream.
std::string code_of(const std::string& text) {
  std::string code;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
      code += '\n';
    } else if (text.compare(i, 2, "/*") == 0) {
      const std::size_t close = text.find("*/", i + 2);
      i = close == std::string::npos ? text.size() : close + 1;
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      code += quote;
      for (++i; i < text.size() && text[i] != quote; ++i) {
        if (text[i] == '\\') ++i;
      }
      code += quote;
    } else {
      code += text[i];
    }
  }
  return code;
}

bool is_posix_header(const std::string& header) {
  static const std::set<std::string> k_headers = {
      "unistd.h",  "fcntl.h",   "getopt.h", "signal.h",    "csignal", "pthread.h", "dirent.h",
      "poll.h",    "termios.h", "dlfcn.h",  "pwd.h",       "grp.h",   "spawn.h",   "sched.h",
      "strings.h", "syslog.h",  "stdio.h",  "cstdio",      "errno.h", "cerrno",    "libgen.h",
      "glob.h",    "fnmatch.h", "regex.h",  "semaphore.h", "utime.h"};
  return k_headers.count(header) != 0 || header.rfind("sys/", 0) == 0 ||
         header.rfind("netinet/", 0) == 0 || header.rfind("arpa/", 0) == 0;
}

// Every file of the core, then every repository file they include,
// transitively; what each is wrong in, one line a fault.
std::vector<std::string> faults_of_the_core() {
  std::vector<std::filesystem::path> pending;
  for (const auto& entry : std::filesystem::directory_iterator(k_root / "commercial" / "core")) {
    const std::filesystem::path& path = entry.path();
    const bool source = path.extension() == ".h" || path.extension() == ".cc";
    if (source && path.stem().string().find("_test") == std::string::npos) pending.push_back(path);
  }
  EXPECT_GT(pending.size(), 10u);
  const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  const std::regex stream_word(
      R"(\b(FILE|errno|getopt(_long)?|optarg|optind|stdin|stdout|stderr|fopen)\b)");
  std::set<std::filesystem::path> seen;
  std::vector<std::string> faults;
  while (!pending.empty()) {
    const std::filesystem::path path = pending.back();
    pending.pop_back();
    if (!seen.insert(path).second) continue;
    const std::string name = std::filesystem::relative(path, k_root).string();
    const std::string text = read_text(path);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::smatch match;
      if (!std::regex_search(line, match, include_line)) continue;
      const std::string header = match[2];
      if (match[1] == "<") {
        if (is_posix_header(header)) faults.push_back(name + " includes <" + header + ">");
      } else if (std::filesystem::exists(k_root / header)) {
        pending.push_back(k_root / header);
      } else if (!std::filesystem::exists(k_root /
                                          (header + ".in"))) {  // generated: made from its .in
        faults.push_back(name + " includes \"" + header + "\", which the repository does not hold");
      }
    }
    const std::string code = code_of(text);
    for (std::sregex_iterator word(code.begin(), code.end(), stream_word), none; word != none;
         ++word) {
      faults.push_back(name + " names " + word->str());
    }
  }
  return faults;
}

TEST(CorePurity, TheCoreAndWhatItIncludesUseNoPosixHeaderNorCStream) {
  const std::vector<std::string> faults = faults_of_the_core();
  std::string all;
  for (const std::string& fault : faults) all += fault + "\n";
  EXPECT_EQ(all, "");
}

// A variable at namespace scope (or a static local) that is not const is
// state shared by every call: the core has none.
TEST(CorePurity, TheCoreHoldsNoMutableVariableOutsideAFunction) {
  const std::regex static_variable(
      R"(^\s*static\s+(?!const\b|constexpr\b|inline\b|_assert\b)[\w:<>, ]+\s+\w+\s*[;={(])");
  // A static member function's declaration is no variable: its parentheses
  // open on a parameter (a type and a name) or close at once.
  const std::regex static_function(
      R"(^\s*static\s+[\w:<>, *&]+\s+\w+\s*\((\)|\s*(const\s+)?[\w:<>]+[\s*&]+\w+\s*[,)=]))");
  // A line at the margin that declares a name and gives it a value or ends,
  // but for constants, types, namespaces and the like.
  const std::string not_a_variable =
      "const|constexpr|inline constexpr|static const|static "
      "constexpr|struct|class|enum|namespace|using|"
      "template|typedef|__extension__|return|extern \"C\"";
  const std::regex global_variable("^(?!\\s)(?!(" + not_a_variable +
                                   R"()\b)[\w:<>, ]+[ *&]+\w+\s*(=[^=]|;|\{))");
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(k_root / "commercial" / "core")) {
    const std::filesystem::path& path = entry.path();
    const bool source = path.extension() == ".h" || path.extension() == ".cc";
    if (!source || path.stem().string().find("_test") != std::string::npos) continue;
    std::istringstream lines(code_of(read_text(path)));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      const bool static_state =
          std::regex_search(line, static_variable) && !std::regex_search(line, static_function);
      if (static_state || std::regex_search(line, global_variable)) {
        all += path.filename().string() + ":" + std::to_string(number) + ": " + line + "\n";
      }
    }
  }
  EXPECT_EQ(all, "");
}

}  // namespace

}  // namespace commercial
