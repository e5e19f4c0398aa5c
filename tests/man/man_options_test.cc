// The manual pages describe exactly the options that the programs list in
// their --help: every option word of --help is in the OPTIONS section of
// the page, and every option word that section describes is in --help.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// The option words (-x, --word) at the start of a text; a word ends at a
// character that cannot belong to an option name (=, [, blank...).
std::set<std::string> option_words(const std::string& text) {
  static const std::regex k_option(R"((^|[\s,\[|])(--?[A-Za-z][-A-Za-z]*))");
  std::set<std::string> words;
  for (std::sregex_iterator it(text.begin(), text.end(), k_option), end; it != end; ++it) {
    words.insert((*it)[2].str());
  }
  return words;
}

// The options of a GNU-style --help: the lines that begin with blanks and a
// dash, each up to the first two blanks after its options, where its
// description begins.
std::set<std::string> help_options(const std::string& help) {
  std::set<std::string> words;
  std::istringstream in(help);
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == 0 || first == std::string::npos || line[first] != '-') continue;
    const std::string options = line.substr(first, line.find("  ", first) - first);
    words.merge(option_words(options));
  }
  return words;
}

// The options that a man(7) page describes: the tag line after each .TP of
// its OPTIONS section, with the roff escapes for dashes and fonts removed.
std::set<std::string> page_options(const std::string& path) {
  std::ifstream in(path);
  std::set<std::string> words;
  bool in_options = false;
  bool tag_next = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH", 0) == 0) {
      in_options = line.find("OPTIONS") != std::string::npos;
      continue;
    }
    if (!in_options) continue;
    if (line.rfind(".TP", 0) == 0) {
      tag_next = true;
      continue;
    }
    if (!tag_next) continue;
    tag_next = false;
    if (line.rfind(".", 0) == 0) line.erase(0, std::min(line.find(' '), line.size()));
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    line = std::regex_replace(line, std::regex("\""), " ");
    words.merge(option_words(line));
  }
  return words;
}

std::string joined(const std::set<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// Every option that --help prints is in the page, and the other way round.
TEST(ManOptions, DescribeExactlyTheOptionsOfHelp) {
  struct program_case {
    std::string program;
    std::string page;
  };
  const std::vector<program_case> cases = {
      {GUIDEDUMP_PATH, MAN_SOURCE_DIR "/guidedump.1"},
      {COMMERCIAL_PATH, MAN_SOURCE_DIR "/commercial.1"},
  };
  for (const program_case& t : cases) {
    SCOPED_TRACE(t.page);
    const run_result help = run_program(t.program, {"--help"});
    EXPECT_EQ(help.status, 0);
    const std::set<std::string> from_help = help_options(help.out);
    EXPECT_FALSE(from_help.empty()) << help.out;
    EXPECT_EQ(joined(page_options(t.page)), joined(from_help));
  }
}

// The readers above, on texts of the two shapes, so that the disabled test
// is known to read pages and help texts right.
TEST(ManOptions, OptionReadersFindTheOptionWords) {
  const std::string help =
      "Usage: commercial [OPTION]... [FILE]\n"
      "Marks breaks.\n"
      "\n"
      "  -i, --input=FILE        read the index from FILE, not with -x\n"
      "      --list[=edl|ffmetadata]  print the breaks\n"
      "  -h                      print the usage text\n"
      "      --version           print the version\n"
      "Exit status: 0 ok, -1 never\n";
  EXPECT_EQ(joined(help_options(help)), "--input --list --version -h -i");

  temp_dir dir;
  write_file(dir.file("page.1"),
             ".SH SYNOPSIS\n.B prog \\-\\-json\n.SH OPTIONS\n"
             ".TP\n\\fB\\-i\\fR \\fIFILE\\fR, \\fB\\-\\-input\\fR=\\fIFILE\\fR\nRead \\-\\-other.\n"
             ".TP\n.B \\-\\-check\nCheck.\n"
             ".TP\n\\fB\\-\\-list\\fR[=\\fBedl\\fR|\\fBffmetadata\\fR]\nList.\n"
             ".TP\n.B \\-\\-\nEnd.\n"
             ".SH EXIT STATUS\n.TP\n.B \\-\\-never\n");
  EXPECT_EQ(joined(page_options(dir.file("page.1"))), "--check --input --list -i");
}

}  // namespace
