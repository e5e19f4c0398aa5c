// read_command_line: which arguments are options, the decisions, the
// conflict message, and the help and version texts.
#include "guidedump/cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/version_text.h"

namespace guidedump {

namespace {

// Runs read_command_line on args as main would receive them, with a program name put in front. The
// result's files point into kept, so they stay valid only until the next call replaces its
// strings: a test must finish with one result before it reads another.
command_line read(std::vector<std::string> args) {
  static std::vector<std::string> kept;  // argv points into it while the test runs
  kept = std::move(args);
  kept.insert(kept.begin(), "guidedump");
  std::vector<char*> argv;
  // The pointers are taken only after the insert above, which moves the strings: a short string
  // may hold its characters inside the object itself, so an earlier pointer could dangle.
  for (std::string& arg : kept) argv.push_back(arg.data());
  // The null ends argv as it does for main and isn't counted in argc, which comes from kept.
  argv.push_back(nullptr);
  return read_command_line(static_cast<int>(kept.size()), argv.data());
}

// Copies the names into strings, so that a comparison looks at their text and not at the addresses
// of the char pointers.
std::vector<std::string> files_of(const command_line& cl) {
  return {cl.files.begin(), cl.files.end()};
}

// Arguments that must lead to a run, with the form and the file names expected from them.
struct run_case {
  std::vector<std::string> args;
  output_form form;
  std::vector<std::string> files;
};

// The first word that matches no option ends the options without an error. In the last case --json
// is chosen, --frob matches no row and stops the loop, and so --xmltv becomes a file name instead
// of a conflict.
TEST(CommandLine, OptionsAreExactWordsBeforeTheFirstFileName) {
  const run_case cases[] = {
      {{}, output_form::text, {}},
      {{"a.snapshot", "b.snapshot"}, output_form::text, {"a.snapshot", "b.snapshot"}},
      {{"--json"}, output_form::json, {}},
      {{"--xmltv", "a"}, output_form::xmltv, {"a"}},
      {{"--check", "a", "b"}, output_form::check, {"a", "b"}},
      {{"--json", "--json", "a"}, output_form::json, {"a"}},
      // After the first file name every word is a file name.
      {{"a", "--json"}, output_form::text, {"a", "--json"}},
      {{"a", "--help", "--version", "--"}, output_form::text, {"a", "--help", "--version", "--"}},
      // "--" ends the options, and only the first one does.
      {{"--"}, output_form::text, {}},
      {{"--json", "--", "--xmltv"}, output_form::json, {"--xmltv"}},
      {{"--", "--"}, output_form::text, {"--"}},
      {{"--", "--help"}, output_form::text, {"--help"}},
      // Only the exact words: anything else is the first file name.
      {{"-"}, output_form::text, {"-"}},
      {{"-j", "--json"}, output_form::text, {"-j", "--json"}},
      {{"--jso"}, output_form::text, {"--jso"}},
      {{"--json=1"}, output_form::text, {"--json=1"}},
      {{"--JSON"}, output_form::text, {"--JSON"}},
      {{"--check", "-", "--xmltv"}, output_form::check, {"-", "--xmltv"}},
      {{"--json", "--frob", "--xmltv"}, output_form::json, {"--frob", "--xmltv"}},
  };
  for (const run_case& c : cases) {
    // The quotes keep word boundaries visible in the trace of a failed case; the case without
    // arguments leaves it empty.
    std::string joined;
    for (const std::string& arg : c.args) {
      joined += " '";
      joined += arg;
      joined += "'";
    }
    SCOPED_TRACE(joined);
    const command_line cl = read(c.args);
    EXPECT_EQ(cl.action, command_action::run);
    EXPECT_EQ(cl.form, c.form);
    EXPECT_EQ(files_of(cl), c.files);
    EXPECT_EQ(cl.message, "");
  }
}

// A variant must match in length, in its '=' and in its text. After "map", "=path" has 5
// characters where "=paths" needs 6, while ":paths" has the 6 but fails on its first one. Each of
// these words then counts as a file name, with the form left at text.
TEST(CommandLine, MapAndItsPathsVariantAreExactWordsBeforeTheFirstFileName) {
  const struct {
    run_case run;
    bool variant;
  } cases[] = {
      {{{"--map", "a"}, output_form::map, {"a"}}, false},
      {{{"--map=paths", "a", "b"}, output_form::map, {"a", "b"}}, true},
      {{{"--map", "--map"}, output_form::map, {}}, false},
      {{{"--map=paths", "--map=paths"}, output_form::map, {}}, true},
      {{{"--map=path"}, output_form::text, {"--map=path"}}, false},
      {{{"--map=pathsx"}, output_form::text, {"--map=pathsx"}}, false},
      {{{"--map="}, output_form::text, {"--map="}}, false},
      {{{"--mapx"}, output_form::text, {"--mapx"}}, false},
      {{{"--map:paths"}, output_form::text, {"--map:paths"}}, false},
      {{{"--json=paths"}, output_form::text, {"--json=paths"}}, false},
      {{{"a", "--map"}, output_form::text, {"a", "--map"}}, false},
      {{{"--", "--map=paths"}, output_form::text, {"--map=paths"}}, false},
  };
  for (const auto& c : cases) {
    // front() needs at least one argument, so a case with an empty list can't be added to this
    // table.
    SCOPED_TRACE(c.run.args.front());
    const command_line cl = read(c.run.args);
    EXPECT_EQ(cl.action, command_action::run);
    EXPECT_EQ(cl.form, c.run.form);
    EXPECT_EQ(cl.variant, c.variant);
    EXPECT_EQ(files_of(cl), c.run.files);
  }
}

// The first option is kept as chosen and the first that differs from it as conflicting; later ones
// change neither. With --json --json --check --xmltv the repeat is accepted, --check becomes the
// conflict and --xmltv goes unmentioned. --map and --map=paths share a form but differ in variant,
// so they conflict too.
TEST(CommandLine, TwoFormsAreAUsageErrorNamingBothInTheirOrder) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--json", "--xmltv"}, "--json and --xmltv cannot be used together"},
      {{"--xmltv", "--json", "a"}, "--xmltv and --json cannot be used together"},
      {{"--check", "--json"}, "--check and --json cannot be used together"},
      {{"--xmltv", "--check"}, "--xmltv and --check cannot be used together"},
      {{"--json", "--json", "--check", "--xmltv"}, "--json and --check cannot be used together"},
      {{"--map", "--json"}, "--map and --json cannot be used together"},
      {{"--xmltv", "--map=paths"}, "--xmltv and --map=paths cannot be used together"},
      {{"--map", "--map=paths"}, "--map and --map=paths cannot be used together"},
      {{"--map=paths", "--map", "--check"}, "--map=paths and --map cannot be used together"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const command_line cl = read(c.args);
    EXPECT_EQ(cl.action, command_action::usage_error);
    EXPECT_EQ(cl.message, c.message);
  }
}

// A conflict is only remembered while the options are read, whereas --help and --version return at
// once. So --json --xmltv --help gives help, and in the last two cases "a" or "--" ends the
// options before the word is reached.
TEST(CommandLine, HelpOrVersionAmongTheOptionsDecidesWhateverElseTheyHold) {
  const struct {
    std::vector<std::string> args;
    command_action action;
  } cases[] = {
      {{"--help"}, command_action::help},
      {{"--version"}, command_action::version},
      {{"--help", "--version"}, command_action::help},
      {{"--version", "--help"}, command_action::version},
      {{"--json", "--xmltv", "--help"}, command_action::help},
      {{"--check", "--version", "--json", "a"}, command_action::version},
      {{"--help", "no-such-file"}, command_action::help},
      {{"a", "--help"}, command_action::run},
      {{"--", "--version"}, command_action::run},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(read(c.args).action, c.action);
  }
}

TEST(CommandLine, VersionTextNamesTheProgramThePackageAndTheBuildsVersion) {
  // The version comes from the macro, so a new one needs no edit here; the remaining text must
  // match to the byte.
  EXPECT_EQ(orvane::version_text("guidedump"), std::string("guidedump (orvane tools) ") +
                                                   GUIDEDUMP_PROJECT_VERSION +
                                                   "\n"
                                                   "Copyright (C) 2026 the orvane tools authors\n"
                                                   "License: MIT\n");
}

TEST(CommandLine, HelpTextHasTheUsageLineEveryOptionAndTheStatuses) {
  const std::string help = k_guidedump_help;
  // Searching backwards from position 0 can match only at the very start of the text.
  EXPECT_EQ(help.rfind("Usage: guidedump [OPTION]... [--] [FILE]...\n", 0), 0u);
  for (const char* word : {"--json", "--xmltv", "--check", "--help", "--version", "'--'"}) {
    SCOPED_TRACE(word);
    EXPECT_NE(help.find(word), std::string::npos);
  }
  // The line feed and the spaces tie each number to the start of a row in the status table, so a
  // digit elsewhere in the help can't satisfy the check.
  for (const char* status : {"\n 0 ", "\n 1 ", "\n 2 ", "\n 3 ", "\n 255 "}) {
    SCOPED_TRACE(status);
    EXPECT_NE(help.find(status), std::string::npos);
  }
  EXPECT_EQ(help.back(), '\n');
  EXPECT_EQ(std::string(k_guidedump_try_help), "Try 'guidedump --help'.\n");
}

// The help's option lines and its "At most one of" name every form's
// option, in the table's order, and no other.
TEST(CommandLine, HelpTextNamesEveryFormOfTheTable) {
  const std::string help = k_guidedump_help;
  std::vector<std::string> options;
  for (const output_form_row& row : output_form_rows()) {
    if (row.has_option) options.push_back("--" + std::string(row.word));
  }
  // The sentence built below joins its last two options with "and", so fewer than two would make
  // no sense; ASSERT ends the test here.
  ASSERT_GE(options.size(), 2u);
  std::vector<std::string> listed;
  // Only a line with exactly six spaces before its dashes matches; the continuation lines are
  // indented further and are passed over.
  for (std::size_t at = help.find("\n      --"); at != std::string::npos;
       at = help.find("\n      --", at + 1)) {
    // Skips the line feed and the six spaces to land on the dashes. The name then runs to the next
    // space, so "      --json     print" yields "--json".
    const std::size_t from = at + 7;
    listed.push_back(help.substr(from, help.find(' ', from) - from));
  }
  std::vector<std::string> expected;
  for (const output_form_row& row : output_form_rows()) {
    if (!row.has_option) continue;
    expected.push_back("--" + std::string(row.word));
    // A variant is expected directly after its form's plain option, since the comparison below
    // checks order as well as content.
    if (!row.variant.empty())
      expected.push_back("--" + std::string(row.word) + "=" + std::string(row.variant));
  }
  // These two have no row in the table, so they are added by hand, after the forms.
  expected.push_back("--help");
  expected.push_back("--version");
  EXPECT_EQ(listed, expected);
  std::string at_most = "At most one of ";
  for (std::size_t i = 0; i < options.size(); ++i) {
    // With four options, those at 1 and 2 follow a comma and the one at 3 follows "and": "--json,
    // --xmltv, --check and --map".
    if (i > 0) at_most += i + 1 < options.size() ? ", " : " and ";
    at_most += options[i];
  }
  at_most += ".";
  // The help wraps its lines, so line feeds become spaces before the search; the sentence is then
  // found wherever it breaks.
  std::string joined = help;
  for (char& c : joined) {
    if (c == '\n') c = ' ';
  }
  EXPECT_NE(joined.find(" " + at_most + " "), std::string::npos) << at_most;
}

}  // namespace

}  // namespace guidedump
