// The names of the break-list formats wherever the command line shows
// them (--help, its messages, the bash completion) are those of the
// formats' tables, in their order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "commercial/cli/command_line.h"
#include "commercial/core/lists/list_formats.h"

namespace commercial {

namespace {

// The text with each run of spaces and line feeds one space, as a reader
// of --help reads it.
std::string flowed(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

// " NAME": a name as a word of a text.
std::string word(std::string_view name) {
  std::string text(1, ' ');
  text.append(name);
  return text;
}

// The names of a table as a message lists them: "a, b or c".
template <typename Rows>
std::string listed(const Rows& rows) {
  std::string names;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    names += std::string(i == 0                 ? ""
                         : i + 1 == rows.size() ? " or "
                                                : ", ") +
             std::string(rows[i].name);
  }
  return names;
}

// The names of a table as bash's compgen -W takes them.
template <typename Rows>
std::string words(const Rows& rows) {
  std::string names;
  for (const auto& row : rows) {
    if (!names.empty()) names += ' ';
    names.append(row.name);
  }
  return names;
}

TEST(FormatNames, MessagesListTheTablesNamesInTheirOrder) {
  EXPECT_EQ(listed(k_list_formats), k_list_format_names);
  EXPECT_EQ(listed(k_list_writers), k_list_writer_names);
  for (const list_writer_row& row : k_list_writers) {
    SCOPED_TRACE(row.name);
    list_format format = list_format::automatic;
    EXPECT_TRUE(parse_list_writer(row.name, format));
    EXPECT_EQ(format, row.format);
    EXPECT_EQ(find_list_writer(row.format), &row);
    EXPECT_EQ(row.fps_error == nullptr ? std::string() : std::string(row.fps_error),
              row.needs_fps ? "--list=" + std::string(row.name) + " needs --fps" : "");
  }
  for (const std::string_view name : {"", "ffm", "videoredo", "beyondtv", "EDL", "automatic"}) {
    SCOPED_TRACE(name);
    list_format format = list_format::automatic;
    EXPECT_FALSE(parse_list_writer(name, format));
  }
}

TEST(FormatNames, HelpNamesTheFormatsOfBothTables) {
  const std::string help = flowed(k_help_text);
  EXPECT_NE(help.find("rather than recognise it: " + std::string(k_list_format_names) + " "),
            std::string::npos)
      << help;
  // --list's paragraph: each form in the table's order, "with --fps" said
  // of those that need it and of no other.
  const std::size_t from = help.find("FORMAT is ");
  const std::size_t to = help.find(" --dry-run");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const std::string paragraph = help.substr(from, to - from);
  std::size_t at = 0;
  for (std::size_t i = 0; i < k_list_writers.size(); ++i) {
    const list_writer_row& row = k_list_writers[i];
    SCOPED_TRACE(row.name);
    const std::size_t name = paragraph.find(word(row.name), at);
    ASSERT_NE(name, std::string::npos) << paragraph;
    const std::size_t next = i + 1 < k_list_writers.size()
                                 ? paragraph.find(word(k_list_writers[i + 1].name), name + 1)
                                 : paragraph.size();
    ASSERT_NE(next, std::string::npos) << paragraph;
    const std::string said = paragraph.substr(name, next - name);
    EXPECT_EQ(said.find("with --fps") != std::string::npos, row.needs_fps) << said;
    at = next;
  }
  EXPECT_NE(paragraph.find(std::string(k_list_writers.front().name) + " (the default)"),
            std::string::npos);
}

TEST(FormatNames, BashCompletesTheTablesNames) {
  std::ifstream file(std::filesystem::path(COMMERCIAL_SOURCE_ROOT) / "completions" / "commercial");
  ASSERT_TRUE(file) << "completions/commercial";
  std::stringstream text;
  text << file.rdbuf();
  const std::string script = flowed(text.str());
  EXPECT_NE(script.find("--edl-format) COMPREPLY=($(compgen -W '" + words(k_list_formats) + "'"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("COMPREPLY=($(compgen -W '" + words(k_list_writers) + "'"),
            std::string::npos)
      << script;
}

}  // namespace

}  // namespace commercial
