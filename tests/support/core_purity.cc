/*
 * Collects a core's source files, follows their quoted includes, and searches each file line by
 * line with regular expressions, handing back the faults found as text. Both public checks start
 * from core_closure, which also adds to the caller's fault string, so its complaint comes before
 * those about single lines. They then compare two views of one file: the raw lines, for includes
 * and messages, and the output of code_of, for the code itself. An empty result means that no
 * fault was found.
 */
#include "tests/support/core_purity.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace orvane::testing {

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

// The delimiter "re" is needed because the pattern itself holds a parenthesis followed by a quote,
// which would end a plain raw string. Group 1 is the path between the quotes.
const std::regex k_local_include(R"re(^\s*#\s*include\s+"([^"]+)")re");

bool is_test(const std::filesystem::path& file) { return file.stem().string().ends_with("_test"); }

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A final newline adds no empty line: "a\nb" and "a\nb\n" both give two lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The code without its comments and the contents of its literals, line for
// line, so that a message that names "FILE PROCESSING COMPLETE" is no C
// stream and a word in a comment is not taken for code.
std::string code_of(const std::string& text) {
  std::string code;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
      // The newline is kept here, and the loop's own step then moves past it.
      if (i < text.size()) code += '\n';
    } else if (text.compare(i, 2, "/*") == 0) {
      const std::size_t close = std::min(text.find("*/", i + 2), text.size());
      for (; i < close; ++i) {
        if (text[i] == '\n') code += '\n';
      }
      // Moves from the star to the slash of the closing mark; the loop's step passes the slash.
      ++i;
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      code += quote;
      for (++i; i < text.size() && text[i] != quote && text[i] != '\n'; ++i) {
        // Skips the escaped character, so that an escaped quote does not end the literal.
        if (text[i] == '\\') ++i;
      }
      code += quote;
    } else {
      code += text[i];
    }
  }
  return code;
}

struct source_file {
  std::filesystem::path path;
  std::string name;  // as faults name it: relative to the repository or the build
  bool generated = false;
};

// The core's sources (its *.h and *.cc, tests left out) and every file they
// include from the repository or the build, transitively, in order of name.
std::vector<source_file> core_closure(const core_place& place, std::string& faults) {
  std::vector<std::filesystem::path> pending;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(place.repository / place.core)) {
    const std::filesystem::path& file = entry.path();
    if ((file.extension() == ".h" || file.extension() == ".cc") && !is_test(file)) {
      pending.push_back(file);
    }
  }
  // Counted before includes are followed, so that a check pointed at the wrong directory does not
  // pass for want of files.
  if (pending.size() < 10) faults += place.core + ": fewer than 10 sources found\n";
  std::set<std::filesystem::path> seen;
  std::vector<source_file> files;
  while (!pending.empty()) {
    const std::filesystem::path file = pending.back();
    pending.pop_back();
    // A file can be pushed once for each include that names it. Reading it only the first time
    // also ends include cycles.
    if (!seen.insert(file).second) continue;
    // The added slash keeps a sibling out: with "/out/gen" as the generated directory,
    // "/out/gen2/a.h" does not count as generated.
    const bool generated = file.string().starts_with(place.generated.string() + "/");
    const std::string name =
        std::filesystem::relative(file, generated ? place.generated : place.repository).string();
    files.push_back({file, name, generated});
    for (const std::string& line : lines_of(read_text(file))) {
      std::smatch match;
      if (!std::regex_search(line, match, k_local_include)) continue;
      const std::filesystem::path in_repository = place.repository / match[1].str();
      const std::filesystem::path in_build = place.generated / match[1].str();
      // Paths are tried from the two roots, and the repository wins when both have the file. One
      // found in neither is passed over here and reported by library_faults.
      if (std::filesystem::exists(in_repository)) {
        pending.push_back(in_repository);
      } else if (std::filesystem::exists(in_build)) {
        pending.push_back(in_build);
      }
    }
  }
  // Directory order is unspecified, so sorting keeps the messages in a stable order.
  std::sort(files.begin(), files.end(),
            [](const source_file& a, const source_file& b) { return a.name < b.name; });
  return files;
}

}  // namespace

std::string library_faults(const core_place& place) {
  static const std::regex k_system_include(R"(^\s*#\s*include\s*<([^>]+)>)");
  // The word boundaries let "std::fopen" match but not "FILE_SIZE", since an underscore belongs to
  // a word.
  static const std::regex k_stream_word(
      R"(\b(FILE|errno|getopt(_long)?|optarg|optind|stdin|stdout|stderr|fopen)\b)");
  std::string faults;
  for (const source_file& file : core_closure(place, faults)) {
    const std::string text = read_text(file.path);
    const std::vector<std::string> lines = lines_of(text);
    const std::vector<std::string> code = lines_of(code_of(text));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string at = file.name + ":" + std::to_string(i + 1) + ": ";
      std::smatch match;
      // Searched in the raw line, because code_of empties the quotes and the path would be gone.
      if (std::regex_search(lines[i], match, k_local_include) &&
          !std::filesystem::exists(place.repository / match[1].str()) &&
          !std::filesystem::exists(place.generated / match[1].str())) {
        faults += at + "includes \"" + match[1].str() +
                  "\", which is in neither the repository nor the build\n";
      }
      if (std::regex_search(lines[i], match, k_system_include) &&
          !k_standard_headers.contains(match[1].str())) {
        faults += at + "includes <" + match[1].str() + ">, which is no standard header\n";
      }
      // The code can have fewer lines than the text: a last line that is only a comment, with no
      // newline after it, leaves none.
      if (i >= code.size()) continue;
      for (std::sregex_iterator word(code[i].begin(), code[i].end(), k_stream_word), none;
           word != none; ++word) {
        faults += at + "names " + word->str() + "\n";
      }
    }
  }
  return faults;
}

std::string state_faults(const core_place& place) {
  // A line at the margin (the style leaves namespace scope unindented) that
  // ends a declaration, but for constants, types, namespaces and the like.
  static const std::regex k_constant_or_no_variable(
      R"(^(#|\}|namespace\b|using\b|typedef\b|__extension__\b|class\b|struct\b|enum\b|template\b|extern\b|const\b|constexpr\b|)"
      R"(inline (const|constexpr)\b|static (const|constexpr)\b|friend\b|public:|private:|protected:))");
  // Excluding an opening parenthesis passes over static member functions: "  static int n = 0;"
  // matches, "  static int f(int);" does not.
  static const std::regex k_mutable_static_local(
      R"(^\s+static\s+(?!const\b|constexpr\b)[^(]*(=|;|\{)\s*$)");
  std::string faults;
  for (const source_file& file : core_closure(place, faults)) {
    if (file.generated) continue;
    const std::vector<std::string> lines = lines_of(read_text(file.path));
    const std::vector<std::string> code = lines_of(code_of(read_text(file.path)));
    for (std::size_t i = 0; i < code.size() && i < lines.size(); ++i) {
      const std::string& line = code[i];
      // Leaves at least one visible character, which the uses of line[0] and line[end] below rely
      // on.
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      const std::string at = file.name + ":" + std::to_string(i + 1) + ": " + lines[i] + "\n";
      const std::size_t end = line.find_last_not_of(" \t");
      const bool unindented = line[0] != ' ' && line[0] != '\t';
      const char last = line[end];
      // A variable's initializer follows " = " (a function's parameters may hold one).
      const bool no_call = line.substr(0, line.find(" = ")).find('(') == std::string::npos;
      if (unindented && (last == ';' || last == '{') && no_call &&
          !std::regex_search(line, k_constant_or_no_variable)) {
        faults += at;
      } else if (std::regex_search(line.substr(0, end + 1), k_mutable_static_local)) {
        faults += at;
      }
    }
  }
  return faults;
}

}  // namespace orvane::testing
