/*
 * Checks the reading of options without running the program, from single numbers up to whole
 * command lines. parse_number is held against a fixed table and then against strtoull on random
 * texts. The CommandLine fixture builds an argv for parse_command_line, whose decision opens
 * nothing; settle passes that decision on to open_named_files, which opens or creates the files.
 * getopt's opterr and the POSIXLY_CORRECT variable are shared by the whole process, so the fixture
 * resets them after each test. The last test skips the parsing and hands command_line values set
 * by hand to combination_error.
 */
#include "commercial/cli/command_line.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "commercial/cli/named_files.h"
#include "tests/support/run_program.h"

namespace commercial {

namespace {

struct number_case {
  const char* text;
  std::uint32_t value;
  const char* rest;  // what is left after the number
};

TEST(ParseNumber, FollowsTheUnsigned32BitConversion) {
  // The magnitude saturates before the sign is applied: -5 gives 2^32 - 5 = 4294967291 and
  // -4294967295 gives 1, but -4294967296 is already too large and gives 4294967295, not 0. A
  // leading 0 means octal, so 020 is 16 and 08 stops after the 0, leaving "8"; 0x without a hex
  // digit is the number 0 with "x" left over.
  const number_case cases[] = {
      {"0", 0, ""},
      {"", 0, ""},
      {"10", 10, ""},
      {"  10", 10, ""},
      {"\t\n\v\f\r 7", 7, ""},
      {"+7", 7, ""},
      {"-1", 4294967295u, ""},
      {"-5", 4294967291u, ""},
      {"-0", 0, ""},
      {"4294967295", 4294967295u, ""},
      {"4294967296", 4294967295u, ""},
      {"99999999999999999999999999", 4294967295u, ""},
      {"-4294967295", 1, ""},
      {"-4294967296", 4294967295u, ""},
      {"-99999999999999999999999999", 4294967295u, ""},
      {"0x10", 16, ""},
      {"0X1f", 31, ""},
      {"0xFFFFFFFF", 4294967295u, ""},
      {"0x100000000", 4294967295u, ""},
      {"-0x1", 4294967295u, ""},
      {"020", 16, ""},
      {"037777777777", 4294967295u, ""},
      {"040000000000", 4294967295u, ""},
      {"08", 0, "8"},
      {"0x", 0, "x"},
      {"0xg", 0, "xg"},
      {"-0x", 0, "x"},
      {"10s", 10, "s"},
      {"1 ", 1, " "},
      {"12abc", 12, "abc"},
      {"s", 0, "s"},
      {" ", 0, " "},
      {"-", 0, "-"},
      {"+", 0, "+"},
      {" -x", 0, " -x"},
      {"--1", 0, "--1"},
      {"0x1g", 1, "g"},
      {"99999999999999999999x", 4294967295u, "x"},
  };
  for (const number_case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const parsed_number number = parse_number(c.text);
    EXPECT_EQ(number.value, c.value);
    EXPECT_STREQ(number.end, c.rest);
    if (std::strcmp(c.rest, c.text) == 0) {
      EXPECT_EQ(number.end, c.text);  // no digits: nothing is used, not even the blanks or the sign
    }
  }
}

// Random short texts: the end agrees with strtoull, which consumes the same
// characters; the value is strtoull's magnitude, saturated at 2^32 - 1 or
// negated modulo 2^32.
TEST(ParseNumber, AgreesWithStrtoullOnWhereTheNumberEnds) {
  const char alphabet[] = " \t+-0123456789abcdefxXgG";
  // A fixed seed, with plain % instead of a library distribution, gives the same texts in each
  // run, so a failure can be repeated.
  std::mt19937 random(5);
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    const std::size_t length = random() % 14;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % (sizeof alphabet - 1)];
    SCOPED_TRACE("\"" + text + "\"");
    char* model_end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so a leftover ERANGE would
    // spoil the next round.
    errno = 0;
    // Magnitude without the sign: put '+' where a '-' sign stands.
    std::string unsigned_text = text;
    const std::size_t first = unsigned_text.find_first_not_of(" \t");
    const bool negative = first != std::string::npos && unsigned_text[first] == '-';
    // strtoull would negate in its own wider type and hide the magnitude. '+' has the same width
    // as '-', so offsets in both strings still match.
    if (negative) unsigned_text[first] = '+';
    const unsigned long long magnitude = std::strtoull(unsigned_text.c_str(), &model_end, 0);
    const bool overflow = errno == ERANGE || magnitude > 0xFFFFFFFFull;
    // Overflow has to be tested before the sign: negating 4294967296 modulo 2^32 would give 0, not
    // the saturated value.
    const std::uint32_t expected = overflow   ? 0xFFFFFFFFu
                                   : negative ? 0u - static_cast<std::uint32_t>(magnitude)
                                              : static_cast<std::uint32_t>(magnitude);
    const parsed_number number = parse_number(text.c_str());
    ASSERT_EQ(number.end - text.c_str(), model_end - unsigned_text.c_str());
    ASSERT_EQ(number.value, expected);
  }
}

// Runs the option reading in process, as the program would with these
// arguments after its name.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    opterr = 0;  // getopt's own diagnostics are checked by the black-box tests
  }
  void TearDown() override {
    opterr = 1;
    // Also done here because a test that sets it could leave early on a failed ASSERT, and the
    // variable would change how later tests read their operands.
    unsetenv("POSIXLY_CORRECT");
  }

  command_line parse(std::vector<std::string> args) {
    args.insert(args.begin(), "commercial");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return parse_command_line(static_cast<int>(args.size()), argv.data());
  }

  // The options read, then their files opened in order, as the driver
  // does: the first stop of either.
  file_stop settle(std::vector<std::string> args) {
    const command_line line = parse(std::move(args));
    named_files files;
    const file_stop stop = open_named_files(line, files);
    // A failed open wins over the decision's own stop, because the files listed were named before
    // the option that ended the reading. With -i missing -s bad the result is the file's error;
    // with -s bad -i missing no file was listed, and the usage error comes back.
    return stop.action != command_action::run ? stop : file_stop{line.action, line.message};
  }

  std::string file(const std::string& name, const char* contents = nullptr) {
    const std::string path = scratch_.file(name);
    // Without contents nothing is created and just the path is returned, which is how tests name a
    // missing file. The temporary stream closes at the end of the statement, so the contents are
    // written before the path is used.
    if (contents != nullptr) std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  temp_dir scratch_;  // removed whole with everything in it
  // Has to stay below scratch_: members are initialised in the order declared, and this one reads
  // it.
  const std::string dir_ = scratch_.path();
};

TEST_F(CommandLine, NoArgumentsKeepTheDefaults) {
  const command_line line = parse({});
  // An empty command line is accepted here; combination_error is what refuses these defaults,
  // adding with mask 1 and no window.
  EXPECT_EQ(line.action, command_action::run);
  EXPECT_TRUE(line.files.empty());
  EXPECT_FALSE(line.own_options);
  EXPECT_FALSE(line.start_given);
  EXPECT_FALSE(line.end_given);
  EXPECT_TRUE(line.add);
  EXPECT_EQ(line.mask, 1u);
  EXPECT_TRUE(line.operands.empty());
}

TEST_F(CommandLine, WindowModeAndMask) {
  const command_line line = parse({"-s10", "-e", "0x20", "-r", "-f", "2", "-f", "0x101"});
  EXPECT_EQ(line.action, command_action::run);
  EXPECT_TRUE(line.start_given);
  EXPECT_EQ(line.start, 10u);
  EXPECT_TRUE(line.end_given);
  EXPECT_EQ(line.end, 32u);
  EXPECT_FALSE(line.add);
  EXPECT_EQ(line.mask, 0x101u);  // the last -f counts, all 32 bits of it
}

TEST_F(CommandLine, NumbersOfTheWindow) {
  struct window_case {
    std::vector<std::string> args;
    std::uint32_t start;
    std::uint32_t end;
  };
  // getopt takes the word after -s as its value even when it starts with a dash, so -1 is a number
  // here. An empty value passes as 0, since nothing is left over after the number.
  const window_case cases[] = {
      {{"-s", "0x10", "-e", "020"}, 16, 16},
      {{"-s", "", "-e", "5"}, 0, 5},
      {{"-s", "-1", "-e", "-5"}, 4294967295u, 4294967291u},
      {{"-s", " 7", "-e", "+8"}, 7, 8},
      {{"-s", "4294967296", "-e", "-4294967296"}, 4294967295u, 4294967295u},
  };
  for (const window_case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[3]);
    const command_line line = parse(c.args);
    ASSERT_EQ(line.action, command_action::run);
    EXPECT_EQ(line.start, c.start);
    EXPECT_EQ(line.end, c.end);
  }
}

TEST_F(CommandLine, MaskIsReadUpToTheFirstForeignCharacter) {
  // Unlike -s and -e, -f ignores what follows the number: 12abc gives 12 without an error, and
  // abc, which has no leading digit, gives 0.
  EXPECT_EQ(parse({"-f", "12abc"}).mask, 12u);
  EXPECT_EQ(parse({"-f", "abc"}).mask, 0u);
  EXPECT_EQ(parse({"-f", "0x"}).mask, 0u);
  EXPECT_EQ(parse({"-f", "-1"}).mask, 4294967295u);
}

struct error_case {
  std::vector<std::string> args;
  command_action action;
  const char* message;
};

TEST_F(CommandLine, ErrorsComeFromTheFirstOptionThatFails) {
  const std::string present = file("present", "x");
  const std::string missing = file("missing");
  // -s and -e demand that the number reach the end of the text: 08 is octal 0 with "8" left, so it
  // fails. An empty message belongs to an option getopt refused or to help. Between -x and -h the
  // one met first decides, and -r after -h is no longer counted as a repeat.
  const error_case cases[] = {
      {{"-s", "10s"}, command_action::usage_error, "Start time must be numeric"},
      {{"-s", " "}, command_action::usage_error, "Start time must be numeric"},
      {{"-s", "0x"}, command_action::usage_error, "Start time must be numeric"},
      {{"-s", "08"}, command_action::usage_error, "Start time must be numeric"},
      {{"-e", "x"}, command_action::usage_error, "End time must be numeric"},
      {{"-s", "1", "-s", "x"}, command_action::usage_error, "Can only specify one start time"},
      {{"-e", "1", "-e", "2"}, command_action::usage_error, "Can only specify one end time"},
      {{"-r", "-r"}, command_action::usage_error, "Only use -r once"},
      {{"-rr"}, command_action::usage_error, "Only use -r once"},
      {{"-i", present, "-i", present}, command_action::usage_error, "Can only specify input once"},
      {{"-i", missing}, command_action::fatal_error, "Couldn't open input file"},
      {{"-i", missing, "-s", "bad"}, command_action::fatal_error, "Couldn't open input file"},
      {{"-s", "bad", "-i", missing}, command_action::usage_error, "Start time must be numeric"},
      {{"-o", dir_}, command_action::fatal_error, "Couldn't open output file"},
      {{"-o", dir_ + "/no/such"}, command_action::fatal_error, "Couldn't open output file"},
      {{"-x"}, command_action::usage_error, ""},
      {{"-s"}, command_action::usage_error, ""},
      {{"-x", "-h"}, command_action::usage_error, ""},
      {{"-h", "-x"}, command_action::help, ""},
      {{"-rh"}, command_action::help, ""},
      {{"-r", "-h", "-r"}, command_action::help, ""},
      {{"file", "-h"}, command_action::help, ""},
  };
  for (const error_case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const file_stop stop = settle(c.args);
    EXPECT_EQ(stop.action, c.action);
    EXPECT_EQ(stop.message, c.message);
  }
}

// The decision names the files in the order met, up to the option that
// stopped the reading, and keeps the argument getopt refused.
TEST_F(CommandLine, FilesAreCarriedInOrderUpToTheStop) {
  const command_line line =
      parse({"-o", "out", "-s", "1", "-i", "in", "-e", "2", "-x", "-i", "again"});
  EXPECT_EQ(line.action, command_action::usage_error);
  ASSERT_EQ(line.files.size(), 2u);
  EXPECT_EQ(line.files[0].kind, named_file::output);
  EXPECT_EQ(line.files[0].name, "out");
  EXPECT_EQ(line.files[1].kind, named_file::input);
  EXPECT_EQ(line.files[1].name, "in");
  EXPECT_EQ(line.input_name(), "in");
  EXPECT_EQ(line.program, "commercial");
  EXPECT_EQ(line.refused, "-x");
  struct refused_case {
    std::vector<std::string> args;
    const char* refused;
  };
  // A refused letter is cut out of its cluster (-rx gives -x), while a long option is kept as
  // typed, value included. In the last case the reader itself rejected "bad" before getopt reached
  // -x, so nothing is recorded as refused.
  const refused_case cases[] = {
      {{"-rx"}, "-x"},
      {{"-s"}, "-s"},
      {{"-r", "-f"}, "-f"},
      {{"-a-"}, "-a"},
      {{"-r-"}, "-r-"},
      {{"--frobnicate=3"}, "--frobnicate=3"},
      {{"--e", "5"}, "--e"},
      {{"--edl"}, "--edl"},
      {{"--input"}, "--input"},
      {{"--rem=1"}, "--rem=1"},
      {{"--input=in", "-q"}, "-q"},
      {{"-s", "bad", "-x"}, ""},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(parse(c.args).refused, c.refused);
  }
}

TEST_F(CommandLine, OutputIsCreatedButAnExistingOneIsNotEmptied) {
  const std::string existing = file("existing", "keep me");
  const std::string fresh = file("fresh");
  // Opening does not empty the file: run_pass truncates it later, once its checks have passed, so
  // a command line that is refused leaves the old contents.
  const file_stop stop = settle({"-o", existing, "-o", fresh});
  EXPECT_EQ(stop.action, command_action::usage_error);
  EXPECT_EQ(stop.message, "Can only specify output once");
  std::ifstream in(existing, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "keep me");
  struct stat st;
  EXPECT_NE(stat(fresh.c_str(), &st), 0);  // the second -o was refused before its open

  EXPECT_EQ(parse({"-o", fresh, "-x"}).action, command_action::usage_error);
  EXPECT_NE(stat(fresh.c_str(), &st), 0);  // the decision opens nothing
  // -o comes before -x, so the open still happens and creates an empty file although the command
  // line is refused.
  EXPECT_EQ(settle({"-o", fresh, "-x"}).action, command_action::usage_error);
  EXPECT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
}

TEST_F(CommandLine, OperandsMayComeBeforeOrAfterTheOptions) {
  const command_line line = parse({"file", "-s", "10", "-e", "20"});
  EXPECT_EQ(line.action, command_action::run);
  EXPECT_EQ(line.operands, std::vector<std::string>{"file"});
  EXPECT_EQ(line.start, 10u);
  EXPECT_EQ(line.end, 20u);

  const command_line lone_dash = parse({"-", "-r"});
  EXPECT_EQ(lone_dash.operands, std::vector<std::string>{"-"});
  EXPECT_FALSE(lone_dash.add);

  const command_line after_dashes = parse({"-r", "--", "-s", "1"});
  EXPECT_EQ(after_dashes.operands, (std::vector<std::string>{"-s", "1"}));
  EXPECT_FALSE(after_dashes.start_given);
}

TEST_F(CommandLine, PosixlyCorrectEndsTheOptionsAtTheFirstOperand) {
  ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
  const command_line line = parse({"file", "-s", "10", "-e", "20"});
  EXPECT_EQ(line.action, command_action::run);
  EXPECT_EQ(line.operands, (std::vector<std::string>{"file", "-s", "10", "-e", "20"}));
  EXPECT_FALSE(line.start_given);
  unsetenv("POSIXLY_CORRECT");
  // Read again on the next call.
  EXPECT_EQ(parse({"file", "-s", "10", "-e", "20"}).operands, std::vector<std::string>{"file"});
}

TEST_F(CommandLine, RepeatedCallsStartAfresh) {
  // The first call stops with getopt part-way through its argv. Without a reset of getopt's
  // position the second call would go on from there; -s 2 must also not count as a second start
  // time.
  EXPECT_EQ(parse({"-s", "1", "-x"}).action, command_action::usage_error);
  const command_line line = parse({"-s", "2", "-e", "3"});
  EXPECT_EQ(line.action, command_action::run);
  EXPECT_EQ(line.start, 2u);
}

// The combinations refused before the pass, in the order they are checked.
TEST(CombinationError, LongOptionsThenTheWindow) {
  const char* const list_only =
      "--list changes nothing: it takes no -s, -e, -r, -o, --edl, --replace or --dry-run";
  struct combination_case {
    const char* name;
    void (*set)(command_line&);
    const char* error;
  };
  // "list with -s" and "edl with -e" also lack the other half of the window, yet the message about
  // specifying both is not expected, so that check comes later. "nothing" is the plain defaults;
  // changing add or mask alone is enough to make a run over the whole stream acceptable.
  const combination_case cases[] = {
      {"window", [](command_line& l) { l.start_given = l.end_given = true; }, nullptr},
      {"edl, replace and dry run", [](command_line& l) { l.edl = l.replace = l.dry_run = true; },
       nullptr},
      {"replace without add",
       [](command_line& l) {
         l.edl = l.replace = true;
         l.add = false;
       },
       "--replace clears and sets the marks: it takes no -r"},
      {"replace alone", [](command_line& l) { l.replace = l.start_given = l.end_given = true; },
       "--replace needs --edl"},
      {"list with -o",
       [](command_line& l) {
         l.list = true;
         l.files.push_back({named_file::output, "x"});
       },
       list_only},
      {"list with -s", [](command_line& l) { l.list = l.start_given = true; }, list_only},
      {"edl with -e", [](command_line& l) { l.edl = l.end_given = true; },
       "--edl takes the place of -s and -e: use one or the other"},
      {"start alone", [](command_line& l) { l.start_given = true; },
       "If you specify start or end, specify both"},
      {"nothing", [](command_line&) {},
       "It doesn't make much sense to set the whole stream to commercial"},
      {"remove everything", [](command_line& l) { l.add = false; }, nullptr},
      {"another mask everywhere", [](command_line& l) { l.mask = 2; }, nullptr},
      {"list alone", [](command_line& l) { l.list = true; }, nullptr},
  };
  for (const combination_case& c : cases) {
    SCOPED_TRACE(c.name);
    command_line line;
    c.set(line);
    const char* error = combination_error(line);
    // combination_error returns null for an accepted line, and a std::string cannot be built from
    // null, so both sides use "(none)" for it.
    EXPECT_EQ(std::string(error == nullptr ? "(none)" : error),
              c.error == nullptr ? "(none)" : c.error);
  }
}

}  // namespace

}  // namespace commercial
