// The long options of the command line, in process.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commercial/cli/command_line.h"
#include "commercial/cli/named_files.h"

namespace commercial {

namespace {

// A scratch folder as the working directory for one test.
class CommandLineLong : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X of the pattern in place, so the path has to be a writable
    // string. folder_ takes the name after the ASSERT, which ends SetUp and skips the test body
    // when no folder could be made.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "command-line-long-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Stands in for main: the program name goes first because getopt starts at argv[1], and args is
  // taken by value so that argv can point into strings this call owns.
  command_line parse(std::vector<std::string> args) {
    args.insert(args.begin(), "commercial");
    // Pointers are taken after the insert above, since inserting can move the strings. The count
    // passed as argc leaves out the closing null, as in main.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // opterr is global to the process: 0 silences getopt's diagnostics for this call, and 1, its
    // default, is put back for whatever runs next.
    opterr = 0;
    command_line line = parse_command_line(static_cast<int>(args.size()), argv.data());
    opterr = 1;
    return line;
  }
  // The options read and their files opened, as the driver does.
  struct settled {
    command_line line;
    named_files files;
    file_stop stop;
  };
  // The files are opened whatever line.action says, so those named before a bad option still take
  // effect. s.stop holds the outcome of the opening alone; a stop of the options stays in
  // s.line.action, and a test has to look at both.
  settled settle(std::vector<std::string> args) {
    settled s{parse(std::move(args)), {}, {}};
    s.stop = open_named_files(s.line, s.files);
    return s;
  }
  std::string path(const char* name) const { return folder_ + "/" + name; }
  bool exists(const char* name) const {
    struct stat st;
    return stat(path(name).c_str(), &st) == 0;
  }

  std::string folder_;
};

TEST_F(CommandLineLong, DryRunAnywhereAmongTheOptionsKeepsAnOutputFromBeingCreated) {
  const settled after = settle({"-o", path("out"), "-r", "--dry-run"});
  EXPECT_EQ(after.line.action, command_action::run);
  EXPECT_TRUE(after.line.dry_run);
  EXPECT_TRUE(after.files.output.valid());  // checked, in its place /dev/null
  EXPECT_FALSE(exists("out"));
  // getopt_long accepts an unambiguous prefix, so --dry stands for --dry-run.
  const settled abbreviated = settle({"-o", path("out"), "--dry"});
  EXPECT_TRUE(abbreviated.line.dry_run);
  EXPECT_FALSE(exists("out"));
  // Even after the option that stopped the reading.
  const settled stopped = settle({"-o", path("out"), "-s", "bad", "--dry-run"});
  // The -o came before the bad -s, so open_named_files still handles it. Had dry_run been lost
  // when the reading stopped, "out" would be created here.
  EXPECT_EQ(stopped.line.action, command_action::usage_error);
  EXPECT_TRUE(stopped.line.dry_run);
  EXPECT_FALSE(exists("out"));
}

TEST_F(CommandLineLong, DryRunAsAnArgumentOrAnOperandIsNoOption) {
  // The argument of -o, a file of that name.
  const settled argument = settle({"-r", "-o", path("--dry-run")});
  EXPECT_FALSE(argument.line.dry_run);
  EXPECT_TRUE(exists("--dry-run"));
  // After "--", an operand.
  const settled operand = settle({"-o", path("out"), "-r", "--", "--dry-run"});
  EXPECT_FALSE(operand.line.dry_run);
  EXPECT_TRUE(exists("out"));
  ASSERT_EQ(operand.line.operands.size(), 1u);
  EXPECT_EQ(operand.line.operands[0], "--dry-run");
}

TEST_F(CommandLineLong, OptionOfItsOwnLeavesANewOutputToBeCreatedLater) {
  settled s = settle({"-o", path("out"), "-r", "--replace"});
  EXPECT_TRUE(s.files.output.valid());  // checked, in its place /dev/null
  EXPECT_EQ(s.files.output_to_create, path("out"));
  EXPECT_FALSE(exists("out"));
  // On success open_output_file creates the file and clears output_to_create, so a caller that
  // wants the name for a message copies it first, as run_pass does.
  ASSERT_EQ(open_output_file(s.files), 0);
  EXPECT_TRUE(exists("out"));
  EXPECT_EQ(s.files.output_to_create, "");
  // A file that exists is opened for writing at once, as the real run does.
  const settled existing = settle({"--list", "-o", path("out")});
  EXPECT_TRUE(existing.files.output.valid());
  EXPECT_EQ(existing.files.output_to_create, "");
  // The mask keeps the access mode and O_NONBLOCK together, so equality with O_WRONLY proves both
  // that the file is write-only and that no non-blocking flag was left on.
  EXPECT_EQ(fcntl(existing.files.output.get(), F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_WRONLY);
  // Nothing to create without an option of its own, or under --dry-run.
  EXPECT_EQ(settle({"-o", path("old"), "-r"}).files.output_to_create, "");
  EXPECT_TRUE(exists("old"));
  EXPECT_EQ(settle({"--dry-run", "-o", path("dry"), "-r"}).files.output_to_create, "");
  EXPECT_FALSE(exists("dry"));
}

TEST_F(CommandLineLong, ListFormatsAndTheEdlList) {
  EXPECT_EQ(parse({"--list"}).list_format, list_format::edl);
  EXPECT_EQ(parse({"--list=ffmetadata"}).list_format, list_format::ffmetadata);
  EXPECT_EQ(parse({"--list=comskip"}).list_format, list_format::comskip);
  EXPECT_EQ(parse({"--list=vdr"}).list_format, list_format::vdr);
  EXPECT_EQ(parse({"--list=chapters"}).list_format, list_format::chapters);
  // Option names may be shortened, values may not: ffm is refused although ffmetadata is the one
  // format it could begin.
  EXPECT_EQ(parse({"--list=ffm"}).action, command_action::usage_error);
  const int fd = open(path("l.edl").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string list = "10 20 3\n15 30 0\n40 41 2\n";
  ASSERT_EQ(write(fd, list.data(), list.size()), static_cast<ssize_t>(list.size()));
  close(fd);
  const settled s = settle({"--edl=" + path("l.edl"), "--replace"});
  EXPECT_EQ(s.line.action, command_action::run);
  EXPECT_EQ(s.stop.action, command_action::run);
  EXPECT_TRUE(s.line.edl);
  EXPECT_TRUE(s.line.replace);
  EXPECT_EQ(s.line.edl_name, path("l.edl"));
  // Lines hold start, end and action, and times are stored multiplied by 10^9. 10-20 and 15-30
  // overlap and join into one break from 10000000000 to 30000000000; the line with action 2 yields
  // no break and is counted in skipped.
  ASSERT_EQ(s.files.breaks.breaks.size(), 1u);
  EXPECT_EQ(s.files.breaks.breaks[0].first, 10000000000);
  EXPECT_EQ(s.files.breaks.breaks[0].last, 30000000000);
  EXPECT_EQ(s.files.breaks.skipped, 1u);
  EXPECT_TRUE(s.files.edl_file.regular);
  // Reading ends at --help, so the unknown -x behind it raises no error.
  EXPECT_EQ(parse({"--help", "-x"}).action, command_action::long_help);
  EXPECT_EQ(parse({"--version"}).action, command_action::version);
}

TEST_F(CommandLineLong, FpsIsCarriedExactlyToTheListReader) {
  const command_line ratio = parse({"--fps", "30000/1001", "--edl", "l.edl"});
  EXPECT_EQ(ratio.action, command_action::run);
  ASSERT_TRUE(ratio.list_options.rate.has_value());
  // The rate stays a fraction, so 30000/1001 is not rounded; 29.97 below becomes 2997/100. The
  // extra parentheses keep the macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ(*ratio.list_options.rate, (frame_rate{30000, 1001}));
  EXPECT_EQ(ratio.list_options.rate_text, "30000/1001");
  const command_line decimal = parse({"--fps=29.97"});
  ASSERT_TRUE(decimal.list_options.rate.has_value());
  EXPECT_EQ(*decimal.list_options.rate, (frame_rate{2997, 100}));
  EXPECT_FALSE(parse({"--edl", "l.edl"}).list_options.rate.has_value());
  const command_line twice = parse({"--fps", "25", "--fps", "25"});
  EXPECT_EQ(twice.action, command_action::usage_error);
  EXPECT_EQ(twice.message, "Can only specify one frame rate");
  const command_line format = parse({"--edl-format=comskip", "--edl", "l.txt"});
  EXPECT_EQ(format.list_options.format, list_format::comskip);
  EXPECT_TRUE(format.edl_format_given);
  EXPECT_EQ(parse({"--edl", "l.txt"}).list_options.format, list_format::automatic);
  // --fps requires an argument, so getopt hands it -25 as the value rather than reading an option;
  // the number is then refused as not above 0.
  const command_line bad = parse({"--fps", "-25"});
  EXPECT_EQ(bad.action, command_action::usage_error);
  EXPECT_EQ(bad.message, "Frame rate must be a number above 0, as 25, 29.97 or 30000/1001");
}

// Any argument that getopt_long reads as a long option, taken or refused,
// anywhere among the options; not an option's value, nor an operand.
TEST_F(CommandLineLong, CommandLineWithALongOptionIsKnownWhereverItStands) {
  struct long_case {
    std::vector<std::string> args;
    bool long_options;
  };
  // What counts is how getopt_long reads a word, not its look. In -ro --dry-run the o takes the
  // next word as its file name, so the result is false; --e is ambiguous and --edl lacks its
  // argument, yet both were read as long options and give true.
  const long_case cases[] = {
      {{}, false},
      {{"-s", "1", "-e", "2", "-r", "-f", "3", "file"}, false},
      {{"-h"}, false},
      {{"-z"}, false},
      {{"-", "-r"}, false},
      {{"-r", "--"}, false},
      {{"-r", "--", "--list"}, false},
      {{"-o", "--list", "-r"}, false},
      {{"-o--list", "-r"}, false},
      {{"-ro", "--dry-run"}, false},
      {{"--list"}, true},
      {{"--input=in", "-s", "1"}, true},
      {{"--input="}, true},
      {{"-s", "1", "--end", "2"}, true},
      {{"--inp", "in"}, true},
      {{"--word"}, true},
      {{"--e", "5"}, true},
      {{"--remove=yes"}, true},
      {{"--edl"}, true},
      {{"---x"}, true},
      {{"file", "--dry-run", "-r"}, true},
      // After the option that stopped the reading.
      {{"-z", "--list"}, true},
      {{"-s", "bad", "--word"}, true},
      {{"-h", "--help"}, true},
  };
  for (const long_case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    EXPECT_EQ(parse(c.args).long_options, c.long_options);
  }
}

// With a long option, an open that fails names the file and the reason; a
// command line of letters keeps its messages.
TEST_F(CommandLineLong, FileThatCannotBeOpenedIsNamedWithALongOption) {
  const std::string missing = path("missing");
  const std::string why = ": No such file or directory";
  struct open_case {
    std::vector<std::string> args;
    std::string message;
  };
  // One long option anywhere switches the form of the message, even for a file named by a letter,
  // as in -i missing --list. The no/such cases fail although --dry-run and --replace create
  // nothing at this point: the missing parent folder is found beforehand.
  const open_case cases[] = {
      {{"-i", missing}, "Couldn't open input file"},
      {{"--input", missing}, "Couldn't open " + missing + why},
      {{"-i", missing, "--list"}, "Couldn't open " + missing + why},
      {{"-o", folder_}, "Couldn't open output file"},
      {{"--output", folder_}, "Couldn't open " + folder_ + ": Is a directory"},
      {{"-o", path("no/such"), "--dry-run"}, "Couldn't open " + path("no/such") + why},
      {{"-o", path("no/such"), "--replace"}, "Couldn't open " + path("no/such") + why},
      {{"-o", path("new/"), "--replace"}, "Couldn't open " + path("new/") + ": Is a directory"},
  };
  for (const open_case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const settled s = settle(c.args);
    EXPECT_EQ(s.stop.action, command_action::fatal_error);
    EXPECT_EQ(s.stop.message, c.message);
  }
}

// A list that counts frames needs the rate of --fps: with a bad --fps
// anywhere, no list is read, and the first error of the options stands.
TEST_F(CommandLineLong, BadFpsAnywhereKeepsEveryListUnread) {
  struct rate_case {
    std::vector<std::string> args;
    const char* message;
    std::vector<named_file> files;  // what the driver is to open, in order
  };
  const char* const bad_rate = "Frame rate must be a number above 0, as 25, 29.97 or 30000/1001";
  // A bad rate removes the list even when --edl came first, while an input named before it stays.
  // In the -s x case the earlier error keeps its message, yet the later --fps 0 still drops the
  // list. With 25 given twice both rates are valid, and the list remains.
  const rate_case cases[] = {
      {{"--edl", "marks", "--fps", "0/0"}, bad_rate, {}},
      {{"--fps", "-25", "--edl", "marks"}, bad_rate, {}},
      {{"-i", "in", "--edl", "marks", "--fps", "1e9"}, bad_rate, {named_file::input}},
      {{"--edl", "marks", "-s", "x", "--fps", "0"}, "Start time must be numeric", {}},
      {{"--edl", "marks", "-z", "--fps", "0"}, "", {}},
      {{"--fps", "25", "--edl", "marks", "--fps", "0"}, "Can only specify one frame rate", {}},
      // A good second --fps is refused as one too many, after the list.
      {{"--fps", "25", "--edl", "marks", "--fps", "25"},
       "Can only specify one frame rate",
       {named_file::break_list}},
  };
  for (const rate_case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const command_line line = parse(c.args);
    EXPECT_EQ(line.action, command_action::usage_error);
    EXPECT_EQ(line.message, c.message);
    std::vector<named_file> kinds;
    for (const file_option& file : line.files) kinds.push_back(file.kind);
    EXPECT_EQ(kinds, c.files);
  }
}

}  // namespace

}  // namespace commercial
