// guidedump's options and its --json, --xmltv, --check and --map forms, run as a
// user runs them, with the real readers of the output: jq, xmllint with the
// XMLTV DTD, tv_validate_file, tv_to_text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "guidedump/core/output_factors.h"
#include "guidedump/testing/client_programs_testing.h"
#include "guidedump/testing/output_checks_testing.h"
#include "guidedump/testing/snapshot_builder.h"
#include "guidedump/testing/snapshot_testing.h"
#include "guidedump/testing/worst_case_snapshots.h"
#include "tests/guidedump/guidedump_testing.h"
#include "tests/support/run_program.h"

using namespace guidedump;

namespace {

const std::string k_program = GUIDEDUMP_PATH;
const std::string k_sample = SAMPLE_PATH;
constexpr char k_dtd[] = "/usr/share/xmltv/xmltv.dtd";

// The flag is set even when the vector is empty, so a test can ask for standard input that holds
// no bytes at all, as the "empty" case of the null-section test does.
run_options stdin_bytes(const std::vector<std::uint8_t>& bytes) {
  run_options options;
  options.stdin_data = text_of(bytes);
  options.use_stdin_data = true;
  return options;
}

// One show of each kind of value the JSON must carry exactly: texts that
// are not UTF-8 or hold control bytes, a field filled to its end, 64-bit
// values above 2^53, a movie and parts.
snapshot_source exact_values_source() {
  snapshot_source source = snapshot_with({1});
  guide_channel& gc = source.channels[0];
  // This is 9007199254740993, the smallest positive integer a double cannot hold. A JSON reader
  // that keeps numbers as doubles would turn it into 9007199254740992, which is why the tests
  // expect such values as strings.
  gc.space_allocated = (1ull << 53) + 1;
  set_text(gc.label, std::string(48, 'L'));  // no NUL in the field
  // The byte e9 is no valid UTF-8 here because no continuation byte follows it. The JSON must show
  // it as code point 233, keep the control bytes 1 and 31, and add the raw bytes in keywords_hex.
  set_text(gc.theme.keywords, "caf\xe9 \x01\x1f");
  show_record& rs = source.shows[0];
  // The largest 64-bit value, 2^64 - 1, so that a signed conversion on the way to the output would
  // show up as a negative number.
  rs.index_size = 18446744073709551615ull;
  rs.mpeg_size = 9007199254740993ull;
  // The title ends in a lone e9 byte and the episode is well-formed UTF-8. The pair shows that
  // only the text that is not UTF-8 gets a "_hex" member beside it, and that valid text is not
  // converted a second time.
  program_texts texts{.title = "Caf\xe9", .episode = "Caf\xc3\xa9 \xe2\x82\xac", .actor = "A;B"};
  // The last two groups come back in the JSON as part 1 of 2 and as the movie: 0x30 is 48, which
  // reads as both PG and PG13, then 35 for the stars, the year 1998 and 118 for the runtime.
  rs.program = make_program_record(0x20 | 0x40 | 0x2, 1110823200, rs.channel.headend_channel.tmsid,
                                   125, texts, {1, 2}, {0x30, 35, 1998, 118});
  // Only the second slot is filled. The other slots stay 0 and must still be listed, with a null
  // name, so that a genre keeps its position in the array.
  rs.program.fixed_program_record.genre[1] = 92;  // News
  return source;
}

// Each test works in its own scratch directory, dir_, and names its inputs through write(), which
// returns the path to hand to guidedump. The two helpers use fixed file names in that directory,
// so a later call replaces the file of an earlier one.
class GuidedumpForms : public scratch_test {
 protected:
  std::string sample_copy() {
    const std::string bytes = read_file(k_sample);
    return write("sample.snapshot", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  // Runs an XMLTV client on the document in a file; expects status 0.
  std::string run_client(const std::string& program, std::vector<std::string> args,
                         const std::string& document) {
    // The path goes after the arguments given, so callers pass only the options. A failed client
    // is reported but its output is still returned, so the caller's own checks run as well.
    const std::string path = dir_.file("guide.xml");
    write_file(path, document);
    args.push_back(path);
    // The XMLTV tools look for supplementary files such as the DTD where this variable points.
    // With the installed directory here, validation does not depend on the network.
    const run_result r =
        run_program(program, args, with_environment("XMLTV_SUPPLEMENT=/usr/share/xmltv"));
    EXPECT_EQ(r.status, 0) << program << ": " << r.err;
    return r.out;
  }
};

TEST_F(GuidedumpForms, HelpAndVersionGoToStandardOutputWithStatus0) {
  // The other words would each fail without --help: --json with --xmltv is a usage error with
  // status 2, and a missing file ends with status 255. Status 0 and an empty standard error show
  // that --help wins over both.
  const run_result help = run_program(k_program, {"--help", "--json", "--xmltv", "no-such-file"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // rfind with position 0 can match only at the start, so this tests a prefix. The rest of the
  // help text can change without touching the test.
  EXPECT_EQ(help.out.rfind("Usage: guidedump [OPTION]... [--] [FILE]...\n", 0), 0u);
  const run_result version = run_program(k_program, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(lines_of(version.out).at(0),
            std::string("guidedump (orvane tools) ") + PROJECT_VERSION_TEXT);
}

TEST_F(GuidedumpForms, OutputThatCannotBeWrittenIsAnErrorWithStatus1InEveryForm) {
  const std::string path = sample_copy();
  const struct {
    std::vector<std::string> args;
  } cases[] = {{{"--json", path}},
               {{"--xmltv", path}},
               {{"--json", path, path}},
               {{"--help"}},
               {{"--version"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Opening /dev/full succeeds and each write to it fails with ENOSPC, so the error can only
    // come from writing or flushing the output. The message is expected once, also when two inputs
    // are listed.
    const run_result r = run_program(k_program, c.args, stdout_to("/dev/full"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "guidedump: error writing standard output: No space left on device\n");
  }
}

TEST_F(GuidedumpForms, TwoOutputFormsAreAUsageErrorWithStatus2) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--json", "--xmltv"}, "guidedump: --json and --xmltv cannot be used together\n"},
      {{"--xmltv", "--check", "x"}, "guidedump: --xmltv and --check cannot be used together\n"},
  };
  // The file "x" in the second case is never reported as missing: the clash is found before any
  // input is opened, so the status is 2 and not 255. The message names the two options in the
  // order they were given.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const run_result r = run_program(k_program, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string(c.message) + "Try 'guidedump --help'.\n");
  }
}

TEST_F(GuidedumpForms, OnlyLeadingExactWordsAreOptions) {
  const std::string path = sample_copy();
  const run_result listing = run_program(k_program, {path});
  const run_result stdin_listing = run_program(k_program, {}, stdin_from(path));
  // "--" alone reads standard input.
  EXPECT_EQ(run_program(k_program, {"--"}, stdin_from(path)).out, stdin_listing.out);
  // After "--", and after the first file name, every word is a file name.
  const run_result after_dashes = run_program(k_program, {"--", "--json"});
  // The words used as file names here and below are relative paths, so the test needs a working
  // directory without files called "--json", "-" or "--jsonx".
  EXPECT_EQ(after_dashes.status, 255);
  EXPECT_EQ(after_dashes.err, "Couldn't open --json\n");
  const run_result after_file = run_program(k_program, {path, "--json"});
  EXPECT_EQ(after_file.status, 255);
  // The file before the bad name is still listed in full. The failure shows only in the status and
  // on standard error.
  EXPECT_EQ(after_file.out, listing.out);
  EXPECT_EQ(after_file.err, "Couldn't open --json\n");
  // A single dash has no special meaning to guidedump. Standard input is read when no file is
  // named, not through "-".
  const run_result dash = run_program(k_program, {"-"});
  EXPECT_EQ(dash.status, 255);
  EXPECT_EQ(dash.err, "Couldn't open -\n");
  // Option words are compared whole, so a longer word that starts with an option is opened as a
  // file and not rejected as an unknown option.
  EXPECT_EQ(run_program(k_program, {"--jsonx"}).err, "Couldn't open --jsonx\n");
}

TEST_F(GuidedumpForms, JsonOfTheSampleIsOneObjectPerInputThatJqReads) {
  REQUIRE_PROGRAM(jq_path, "jq", "jq");
  const std::string path = sample_copy();
  const run_result r = run_program(k_program, {"--json", path, path});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(json_lines_fault(r.out), "");
  // With -s jq gathers all the objects of its input into one array, so the length is the number of
  // objects, one for each time the path was given.
  EXPECT_EQ(jq(jq_path, r.out, "length", {"-s"}), "2\n");
  const struct {
    const char* filter;
    std::string expected;
  } queries[] = {
      {".source", "\"" + path + "\""},
      {"keys_unsorted",
       R"(["source","header","group_data","categories","channels","shows","warnings","error"])"},
      {"[.channels[].label]",
       R"(["Evening Bulletin","Astronomy and space","Harbour Lights","Saturday cartoons"])"},
      {"[.channels[].stored] | add", "7"},
      {".shows | length", "7"},
      {"[.shows[].program.fixed_program_record.title] | unique",
       R"(["Deep Field","Evening Bulletin","Harbour Lights","Pip and the Lantern","Skywatch"])"},
      {"[.shows[].program.fixed_program_record | select(.movie) | {title, year: .movie.year}]",
       R"([{"title":"Harbour Lights","year":1998}])"},
      {".channels[1].show.channel", "null"},
      {".header.flags", R"({"value":1,"names":["AutoSkip defaults to on"],"unknown":0})"},
      {".shows[0].program.fixed_program_record.event_time",
       R"({"epoch":1110823200,"utc":"2005-03-14T18:00:00Z"})"},
      {"[.warnings, .error]", "[[],null]"},
  };
  for (const auto& q : queries) {
    SCOPED_TRACE(q.filter);
    // Only the first line goes to jq. With both objects each filter would print its result twice
    // and no expected text would match.
    EXPECT_EQ(jq(jq_path, lines_of(r.out).at(0), q.filter), q.expected + "\n");
  }
}

TEST_F(GuidedumpForms, JsonCarriesEveryValueExactly) {
  REQUIRE_PROGRAM(jq_path, "jq", "jq");
  const std::string path = write("exact.snapshot", build_snapshot(exact_values_source()));
  const run_result r = run_program(k_program, {"--json", path});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(json_lines_fault(r.out), "");
  // The explode filter turns a text into its code points, so the control characters can be
  // compared without relying on how jq escapes them. The last query looks at the show held in the
  // channel itself, which the source function leaves without parts and movie, so both must be null
  // and not objects full of zeros.
  const struct {
    const char* filter;
    std::string expected;
  } queries[] = {
      {".channels[0].space_allocated", R"("9007199254740993")"},
      {".shows[0].index_size", R"("18446744073709551615")"},
      {".shows[0].mpeg_size", R"("9007199254740993")"},
      {".channels[0].label", "\"" + std::string(48, 'L') + "\""},
      {".channels[0].theme.keywords | explode", "[99,97,102,233,32,1,31]"},
      {".channels[0].theme.keywords_hex", R"("636166e920011f")"},
      {".shows[0].program.fixed_program_record | [.title, .title_hex]",
       "[\"Caf\xc3\xa9\",\"436166e9\"]"},
      {".shows[0].program.fixed_program_record | [.episode, has(\"episode_hex\")]",
       "[\"Caf\xc3\xa9 \xe2\x82\xac\",false]"},
      {".shows[0].program.fixed_program_record | [.description, .director]", R"(["",""])"},
      {".shows[0].program.fixed_program_record.genre",
       R"([{"value":0,"name":null},{"value":92,"name":"News"},{"value":0,"name":null},{"value":0,"name":null}])"},
      {".shows[0].program.fixed_program_record | [.parts, .movie]",
       R"([{"part_number":1,"total_parts":2},{"mpaa_rating":{"value":48,"names":["PG","PG13"],"unknown":0},"stars_times_ten":35,"year":1998,"runtime":118}])"},
      {".channels[0].show.program.fixed_program_record | [.parts, .movie]", "[null,null]"},
  };
  for (const auto& q : queries) {
    SCOPED_TRACE(q.filter);
    EXPECT_EQ(jq(jq_path, r.out, q.filter), q.expected + "\n");
  }
}

TEST_F(GuidedumpForms, JsonKeepsTheMessagesThatStandardErrorShows) {
  REQUIRE_PROGRAM(jq_path, "jq", "jq");
  snapshot_source source = snapshot_with({2});
  source.header.version = 0x00030002;
  std::vector<std::uint8_t> bytes = build_snapshot(source);
  // The channel has two shows, counted from 0 in the messages. Cutting 10 bytes off the end leaves
  // show 0 whole and breaks show 1, which the error below names.
  bytes.resize(bytes.size() - 10);  // the second show is cut short
  const std::string path = write("damaged.snapshot", bytes);
  const run_result listing = run_program(k_program, {path});
  const run_result r = run_program(k_program, {"--json", path});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, listing.err);
  // With -r each message is printed bare on its own line, so the result can be compared byte for
  // byte with standard error. This also fixes the order: the warnings come first and the error
  // that ended the parsing comes last.
  EXPECT_EQ(jq(jq_path, r.out, "(.warnings[], .error)", {"-r"}), listing.err);
  EXPECT_EQ(jq(jq_path, r.out, ".error"), "\"Error parsing orvane show 1\"\n");
  // The shows that were whole are listed.
  EXPECT_EQ(jq(jq_path, r.out, ".shows | length"), "1\n");
}

TEST_F(GuidedumpForms, JsonOfStandardInputShowsWhatItsListingShows) {
  REQUIRE_PROGRAM(jq_path, "jq", "jq");
  snapshot_source source = snapshot_with({0, 3});
  // The second channel count no longer agrees with the two channels present, which gives one
  // warning. The object is expected to carry 2 and not the stored 9, because that is what the
  // standard-input listing shows.
  source.header.num_channels_2 = 9;
  const run_result r = run_program(k_program, {"--json"}, stdin_bytes(build_snapshot(source)));
  EXPECT_EQ(r.status, 0);
  // The message ends in a source line number after its last colon. That number is copied from the
  // actual output, so moving the check in the source does not break the test, while all other text
  // is still compared exactly.
  EXPECT_EQ(r.err, "Unexpected h->num_channels_1 == h->num_channels_2 guide:" +
                       lines_of(r.err).at(0).substr(lines_of(r.err).at(0).rfind(':') + 1) +
                       "\nSkipping channel 0: 0\n");
  EXPECT_EQ(jq(jq_path, r.out, "[.source, .header.num_channels_2, (.shows | length)]"),
            R"(["stdin",2,3])"
            "\n");
  // A note is no warning.
  EXPECT_EQ(jq(jq_path, r.out, ".warnings | length"), "1\n");
}

// A section that was never read is null, where the listing shows its
// zero-filled block; one that was begun lists what was parsed of it. File
// and standard-input mode agree.
TEST_F(GuidedumpForms, JsonGivesNullForASectionNeverRead) {
  REQUIRE_PROGRAM(jq_path, "jq", "jq");
  const std::vector<std::uint8_t> whole = build_snapshot(snapshot_with({1, 1}));
  // Returns the first size bytes of the snapshot. The size must not exceed that of the whole
  // snapshot, since the pointer range is not checked.
  const auto cut = [&](std::size_t size) {
    return std::vector<std::uint8_t>(whole.data(), whole.data() + size);
  };
  // The type filter reduces each section to "object", "array" or "null", so one line of five words
  // describes how far the parsing came.
  const std::string shape =
      "[(.header | type), (.group_data | type), (.categories | type), (.channels | type), "
      "(.shows | type)] | join(\" \")";
  // A fixed block is null unless all of it was read: 20 bytes do not fill the 32-byte header, and
  // 500 bytes hold the header but not the 776 bytes of group data after it. At 808 bytes, 32 +
  // 776, both are whole and the channel list has been begun, so it is an array already, while the
  // shows are still null.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* types;
  } cases[] = {
      {"empty", {}, "null null null null null"},
      {"cut in the header", cut(20), "null null null null null"},
      {"cut in the group data", cut(500), "object null null null null"},
      {"cut before the channels", cut(808), "object object array array null"},
      {"cut in the shows", cut(whole.size() - 1), "object object array array array"},
      {"whole", whole, "object object array array array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write("cut.snapshot", c.bytes);
    const run_result file = run_program(k_program, {"--json", path});
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(jq(jq_path, file.out, shape, {"-r"}), std::string(c.types) + "\n");
    const run_result piped = run_program(k_program, {"--json"}, stdin_bytes(c.bytes));
    EXPECT_EQ(jq(jq_path, piped.out, shape, {"-r"}), std::string(c.types) + "\n");
  }
  // The listing still shows the blocks of an empty file, zero-filled.
  const run_result listing = run_program(k_program, {write("empty.snapshot", {})});
  // The JSON says null for an unread header, but the listing must go on printing its fields as
  // zeros, so the two forms are meant to differ here.
  EXPECT_NE(listing.out.find("      Version                 \t0x00000000            0\n"),
            std::string::npos);
  EXPECT_NE(listing.out.find("    Group Data {\n"), std::string::npos);
}

// The README's JSON section: its sketch's members and warning, and its jq
// examples, which run on the sample as shown, with the lines they show.
// The lines of the README's JSON section.
std::vector<std::string> json_section() {
  const std::vector<std::string> all = lines_of(read_file(README_PATH));
  const auto begin = std::find(all.begin(), all.end(), "### JSON (`--json`)");
  // The search starts at the first heading. If that one is missing, begin is already the end of
  // the file and this search also returns the end, so the single check below catches either
  // heading being absent or renamed.
  const auto end = std::find(begin, all.end(), "### XMLTV (`--xmltv`)");
  EXPECT_NE(end, all.end()) << "the README has no JSON section";
  return {begin, end};
}

TEST_F(GuidedumpForms, ReadmeJsonSketchShowsTheMembersAndAWarningAsTheyAre) {
  REQUIRE_PROGRAM(jq_path, "jq", "jq");
  // The sketch's members: lines that begin an object member at its top level.
  std::string sketch_keys;
  std::string sketch_warning;
  for (const std::string& line : json_section()) {
    // The sketch is indented by four spaces. Its first member follows the opening brace and the
    // others stand one column further in, so these two prefixes pick the top-level members and
    // pass over anything nested deeper.
    if (line.rfind("    {\"", 0) == 0 || line.rfind("     \"", 0) == 0) {
      const std::size_t open = line.find('"');
      if (!sketch_keys.empty()) sketch_keys += ',';
      // Copies the name with both its quotes. For a line that begins with five spaces and "shows",
      // the quotes are at 5 and 11, so 11 - 5 + 1 = 7 characters are taken. Joined by commas, the
      // names have the form in which jq prints an array.
      sketch_keys.append(line, open, line.find('"', open + 1) - open + 1);
    }
    const std::size_t warning = line.find("[\"Unexpected ");
    if (line.rfind("     \"warnings\": ", 0) == 0 && warning != std::string::npos) {
      // Skips the bracket and the quote, then takes the text up to the next quote. The warning in
      // the README must therefore stand on the same line as its member name and hold no quotes
      // itself.
      sketch_warning = line.substr(warning + 2, line.find('"', warning + 2) - warning - 2);
    }
  }
  const run_result sample = run_program(k_program, {"--json", sample_copy()});
  // keys_unsorted keeps the order of the document, so the sketch must list the members in the
  // order the program writes them, not merely name them all.
  EXPECT_EQ(jq(jq_path, sample.out, "keys_unsorted"),
            std::string(1, '[').append(sketch_keys).append("]\n"));

  snapshot_source source = snapshot_with({1});
  source.header.version = 0x00030002;
  const run_result odd =
      run_program(k_program, {"--json", write("odd.snapshot", build_snapshot(source))});
  // The filter prints two results, the warning and whether it has any length. The second one keeps
  // an empty warning from matching a sketch in which no warning was found. The text is compared
  // whole, so the README has to follow when the message changes.
  EXPECT_EQ(jq(jq_path, odd.out, ".warnings[0] | ., length > 0", {"-r"}),
            std::string(sketch_warning).append("\ntrue\n"));
}

TEST_F(GuidedumpForms, ReadmeJqExamplesRunOnTheSampleAndPrintWhatTheyShow) {
  REQUIRE_PROGRAM(jq_path, "jq", "jq");
  REQUIRE_PROGRAM(bash, "bash", "bash");
  // The sample as the examples name it, and a damaged file for the one
  // that finds damaged files.
  sample_copy();
  // The examples refer to their inputs by these names relative to the working directory, so the
  // files must exist before the first command runs.
  write_file(dir_.file("guide.snapshot"), read_file(k_sample));
  snapshot_source odd = snapshot_with({1});
  odd.header.version = 0x00030002;
  write("odd.snapshot", build_snapshot(odd));
  const std::vector<std::string> section = json_section();
  std::size_t examples = 0;
  for (std::size_t i = 0; i < section.size(); ++i) {
    if (section[i].rfind("    guidedump --json ", 0) != 0) continue;
    // The command, its continuation lines, then what it prints, if shown.
    std::string command = section[i].substr(4);
    // A line indented by at least eight spaces continues the command. Only the four spaces of the
    // code block are removed, so the shell sees the line breaks and the remaining indentation as a
    // reader would copy them.
    while (i + 1 < section.size() && section[i + 1].rfind("        ", 0) == 0) {
      command += '\n';
      command.append(section[++i], 4);
    }
    std::vector<std::string> shown;
    // An indented block after exactly one blank line is taken as the output of the command. An
    // example that shows no output therefore needs ordinary text before the next example, or the
    // next command would be read as expected output and not be run.
    if (i + 2 < section.size() && section[i + 1].empty() && section[i + 2].rfind("    ", 0) == 0) {
      // The loop stops at the first line that is not indented, and the outer loop then steps over
      // it. Nothing is lost, since such a line cannot start an example.
      for (i += 2; i < section.size() && section[i].rfind("    ", 0) == 0; ++i)
        shown.push_back(section[i].substr(4));
    }
    SCOPED_TRACE(command);
    ++examples;
    run_options options = in_directory(dir_.path());
    // The examples call guidedump by its bare name, so the directory with the program under test
    // comes first in the search path. The system directories after it supply jq and the other
    // tools.
    options.environment.push_back("PATH=" + put_program_on_path(k_program, dir_.file("bin")) +
                                  ":/usr/bin:/bin");
    // Without pipefail the status would be that of the last command in the pipe, and a failing
    // guidedump in front of jq would go unnoticed.
    const run_result r = run_program(bash, {"-o", "pipefail", "-c", command}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out, "");
    const std::vector<std::string> printed = lines_of(r.out);
    // Each line shown must appear as a whole line of the output. Order and additional lines are
    // not checked, so the README may show only part of what a command prints.
    for (const std::string& line : shown) {
      EXPECT_NE(std::find(printed.begin(), printed.end(), line), printed.end())
          << line << "\nis not in\n"
          << r.out;
    }
  }
  // The exact count guards the parsing above: if the README's layout changed and no command was
  // recognized, the loop would otherwise pass without running anything. It has to be adjusted when
  // an example is added or removed.
  EXPECT_EQ(examples, 5u);
}

TEST_F(GuidedumpForms, JsonObjectOfAnInputThatCannotBeReadSaysWhy) {
  REQUIRE_PROGRAM(jq_path, "jq", "jq");
  const std::string path = sample_copy();
  const std::string folder = dir_.file("folder");
  // A directory can be opened for reading, but reading from it fails with EISDIR. This reaches the
  // read error, which a missing file cannot do because it fails on opening.
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const run_result unreadable = run_program(k_program, {"--json", path, folder, path});
  EXPECT_EQ(unreadable.status, 255);
  EXPECT_EQ(unreadable.err, "Couldn't read " + folder + ": Is a directory\n");
  EXPECT_EQ(json_lines_fault(unreadable.out), "");
  // The run stops at the unreadable input but still writes its object, so there are two objects
  // for three arguments. The sound file named after the directory gets none.
  EXPECT_EQ(jq(jq_path, unreadable.out, "[.[] | [.source == \"" + path + "\", .error]]", {"-s"}),
            "[[true,null],[false,\"Couldn't read " + folder + ": Is a directory\"]]\n");
  const run_result missing = run_program(k_program, {"--json", path, dir_.file("missing")});
  EXPECT_EQ(missing.status, 255);
  EXPECT_EQ(missing.err, "Couldn't open " + dir_.file("missing") + "\n");
  EXPECT_EQ(jq(jq_path, missing.out, "[.[].error]", {"-s"}),
            "[null,\"Couldn't open " + dir_.file("missing") + "\"]\n");
}

// Each form's output stays within its factor of the input, also for the
// snapshots made to blow it up most, and the worst of them comes near its
// factor, so that the factor is what can happen, not a guess.
TEST_F(GuidedumpForms, EveryFormStaysWithinItsFactorOfTheInputAndTheWorstCaseComesNear) {
  // The categories snapshot is expected to be the worst for both the listing and the map, while
  // JSON and XMLTV each have their own worst input. All four snapshots are run through every form,
  // so an input that is worse than the one assumed would break the upper bound.
  const std::string head = write("head.snapshot", build_snapshot(category_heavy_snapshot(0)));
  const std::string categories =
      write("categories.snapshot", build_snapshot(category_heavy_snapshot(40)));
  const std::string credits =
      write("credits.snapshot", build_snapshot(credits_heavy_snapshot(150)));
  const std::string sample = sample_copy();
  const struct {
    const char* form;
    std::size_t factor;
    std::string worst;  // the input that comes nearest the factor
  } forms[] = {{"", k_listing_factor, categories},
               {"--json", k_json_factor, head},
               {"--xmltv", k_xmltv_factor, credits},
               {"--map", k_map_factor, categories}};
  for (const auto& f : forms) {
    for (const std::string& path : {head, categories, credits, sample}) {
      SCOPED_TRACE(std::string(f.form) + " " + path);
      std::vector<std::string> args;
      // The listing has no option of its own. An empty word must not be passed on, since guidedump
      // would take it for a file name.
      if (*f.form != '\0') args.push_back(f.form);
      args.push_back(path);
      const run_result r = run_program(k_program, args);
      const std::size_t input = read_file(path).size();
      // The length of the path is part of the bound because the output can repeat the input's
      // name, which does not grow with the input's size.
      EXPECT_LE(r.out.size(), output_bound(f.factor, input, path.size()));
      if (path == f.worst) {
        // Nine tenths of the factor times the input size, in whole numbers. Dividing first rounds
        // down a little: a product of 5656 gives 565 * 9 = 5085 and not 5090. If this fails after
        // the output was made smaller, the factor should come down with it.
        EXPECT_GE(r.out.size(), f.factor * input / 10 * 9)
            << "the factor is far above the worst case";
      }
    }
  }
}

TEST_F(GuidedumpForms, XmltvOfTheSampleIsValidAndListsItsProgrammes) {
  REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
  REQUIRE_PROGRAM(tv_validate_file, "tv_validate_file", "xmltv-util");
  REQUIRE_PROGRAM(tv_to_text, "tv_to_text", "xmltv-util");
  const std::string path = sample_copy();
  const run_result r = run_program(k_program, {"--xmltv", path});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(xml_fault(r.out), "");
  // The clients check different things: xmllint checks the document against the DTD,
  // tv_validate_file applies XMLTV's own validation, and tv_to_text shows that a real reader finds
  // the programmes.
  run_client(xmllint, {"--noout", "--dtdvalid", k_dtd}, r.out);
  run_client(tv_validate_file, {}, r.out);
  const std::string listed = run_client(tv_to_text, {}, r.out);
  for (const char* title :
       {"Evening Bulletin", "Skywatch", "Deep Field", "Harbour Lights", "Pip and the Lantern"}) {
    SCOPED_TRACE(title);
    EXPECT_NE(listed.find(title), std::string::npos) << listed;
  }
  // Standard input gives the same document; two inputs give each programme once.
  EXPECT_EQ(run_program(k_program, {"--xmltv"}, stdin_from(path)).out, r.out);
  // Naming the same file twice must not change a byte, so repeated channels and programmes are
  // dropped and the inputs share one document.
  EXPECT_EQ(run_program(k_program, {"--xmltv", path, path}).out, r.out);
}

TEST_F(GuidedumpForms, XmltvOfGeneratedSnapshotsIsValid) {
  REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
  REQUIRE_PROGRAM(tv_validate_file, "tv_validate_file", "xmltv-util");
  const std::string exact = write("exact.snapshot", build_snapshot(exact_values_source()));
  const std::string many = write("many.snapshot", build_snapshot(snapshot_with({3, 0, 5})));
  const run_result r = run_program(k_program, {"--xmltv", exact, many});
  EXPECT_EQ(r.status, 0);
  run_client(xmllint, {"--noout", "--dtdvalid", k_dtd}, r.out);
  run_client(tv_validate_file, {}, r.out);
  // The rules' own shows (900 + i, the first one in both files, written
  // once) and the shows of both show sections.
  EXPECT_EQ(run_client(xmllint, {"--xpath", "count(//programme)"}, r.out), "12\n");
}

TEST_F(GuidedumpForms, XmltvWithoutProgrammesOrAfterAFailedInputIsStillADocument) {
  REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
  const std::string empty = write("empty.snapshot", build_snapshot(snapshot_with({})));
  const run_result none = run_program(k_program, {"--xmltv", empty});
  EXPECT_EQ(none.status, 0);
  run_client(xmllint, {"--noout", "--dtdvalid", k_dtd}, none.out);
  EXPECT_EQ(run_client(xmllint, {"--xpath", "count(/tv/*)"}, none.out), "0\n");

  const std::string path = sample_copy();
  const run_result cut = run_program(k_program, {"--xmltv", path, dir_.file("missing"), path});
  EXPECT_EQ(cut.status, 255);
  EXPECT_EQ(cut.err, "Couldn't open " + dir_.file("missing") + "\n");
  // A document cut off by the failed input would lack its closing tag. Equality with the output
  // for the sound file alone shows that it is finished properly before the program exits with 255.
  EXPECT_EQ(cut.out, run_program(k_program, {"--xmltv", path}).out);
}

TEST_F(GuidedumpForms, CheckPrintsOnlyTheMessagesAndTellsADamagedInputByItsStatus) {
  const std::string sound = sample_copy();
  snapshot_source odd_source = snapshot_with({1});
  // The sound value is 32, the size of the header. The wrong size draws a message but does not
  // stop the parsing, which makes this input odd rather than cut short.
  odd_source.header.struct_size = 33;
  const std::string odd = write("odd.snapshot", build_snapshot(odd_source));
  std::vector<std::uint8_t> cut_bytes = build_snapshot(snapshot_with({2}));
  cut_bytes.resize(cut_bytes.size() - 1);
  const std::string cut = write("cut.snapshot", cut_bytes);
  const std::string missing = dir_.file("missing");
  // Each input's messages as the listing gives them, after its name.
  const std::string odd_messages = odd + ":\n" + run_program(k_program, {odd}).err;
  const std::string cut_messages = cut + ":\n" + run_program(k_program, {cut}).err;
  // If the listing had nothing to say, the expected text would be just the name and the cases
  // below would test nothing useful, so the test stops here.
  ASSERT_NE(odd_messages, odd + ":\n");
  ASSERT_NE(cut_messages, cut + ":\n");
  // Status 3 means that some input had messages, even if the others were sound. An input that
  // cannot be opened takes precedence with 255, and the messages gathered before it are still
  // printed.
  const struct {
    std::vector<std::string> files;
    int status;
    std::string err;
  } cases[] = {
      {{sound}, 0, ""},
      {{sound, sound}, 0, ""},
      {{odd}, 3, odd_messages},
      {{sound, cut}, 3, cut_messages},
      {{cut, missing}, 255, cut_messages + "Couldn't open " + missing + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.files));
    std::vector<std::string> args = {"--check"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const run_result r = run_program(k_program, args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // Standard input: a leading channel without shows is normal data.
  const run_result skipping =
      run_program(k_program, {"--check"}, stdin_bytes(build_snapshot(snapshot_with({0, 1}))));
  // The note about the skipped channel is printed under the input's name like any message, but it
  // does not count as damage, so the status stays 0.
  EXPECT_EQ(skipping.status, 0);
  EXPECT_EQ(skipping.err, "stdin:\nSkipping channel 0: 0\n");
  // The same cut bytes that give status 3 as a file must give it through a pipe as well.
  const run_result ended = run_program(k_program, {"--check"}, stdin_bytes(cut_bytes));
  EXPECT_EQ(ended.status, 3);
}

// With --check nothing else says which input a message is about: each input
// that has messages is named on a line of its own before the first of them,
// as the listing names its block, one input alone included; an input
// without messages is not named.
TEST_F(GuidedumpForms, CheckNamesEachInputBeforeItsMessages) {
  const std::string sound = sample_copy();
  std::vector<std::uint8_t> cut_bytes = build_snapshot(snapshot_with({1, 2}));
  const std::string header = write(
      "header.snapshot", std::vector<std::uint8_t>(cut_bytes.begin(), cut_bytes.begin() + 10));
  // One byte less breaks only the last of the 1 + 2 shows, number 2 counted from 0 across both
  // channels.
  cut_bytes.resize(cut_bytes.size() - 1);
  const std::string cut = write("cut.snapshot", cut_bytes);
  const std::string header_messages = header + ":\nError parsing guide header\n";
  const std::string cut_messages = cut + ":\nError parsing orvane show 2\n";
  // A cut is worded differently by the two ways of reading. For a file the message names the show
  // that failed, while for standard input it names the section of channel 1 and gives its sizes,
  // 888 bytes needed and 887 read. The last case ends at the missing file, whose message already
  // holds the path and so gets no name line.
  const struct {
    const char* name;
    std::vector<std::string> args;
    run_options options;
    int status;
    std::string err;
  } cases[] = {
      {"three inputs", {"--check", header, sound, cut}, {}, 3, header_messages + cut_messages},
      {"one input", {"--check", cut}, {}, 3, cut_messages},
      {"the same input twice", {"--check", cut, cut}, {}, 3, cut_messages + cut_messages},
      {"an input without messages", {"--check", sound}, {}, 0, ""},
      {"standard input",
       {"--check"},
       stdin_bytes(cut_bytes),
       3,
       "stdin:\nInput ends inside the show section of channel 1: 888 bytes needed, 887 read\n"},
      {"a file that cannot be opened names itself",
       {"--check", cut, dir_.file("missing"), sound},
       {},
       255,
       cut_messages + "Couldn't open " + dir_.file("missing") + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const run_result r = run_program(k_program, c.args, c.options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
