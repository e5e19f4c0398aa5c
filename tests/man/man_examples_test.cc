// The examples of the manual pages (their .EX blocks) render as they are
// written, tabs included, under groff (through man) and mandoc; those that
// show what a program prints are what the built programs print, and the
// break lists they show are lists that commercial reads. Without man or
// mandoc a test is skipped naming the Debian package, except under CI=true,
// where a missing program fails.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commercial/testing/index_testing.h"
#include "tests/support/client_program.h"
#include "tests/support/run_program.h"

using commercial::k_second;
using commercial::make_record;

namespace {

const std::string k_commercial = COMMERCIAL_PATH;
const std::string k_guidedump = GUIDEDUMP_PATH;
const std::string k_pages = MAN_SOURCE_DIR;

// Tab stops in columns from the block's indent: the explicit ones, then
// one every `repeat` columns after the last (.ta T), none when 0.
struct tab_stops {
  std::vector<int> stops;
  int repeat = 5;  // both renderers start with a stop every half inch
};

struct example_block {
  int line = 0;                    // of its .EX in the page
  std::vector<std::string> lines;  // as printed: roff escapes resolved, tabs kept
  tab_stops tabs;                  // in force in the block
};

// A line of a block as the renderers print it in ASCII: the escapes that the
// pages' examples use resolved, any other left as written.
std::string roff_text(const std::string& line) {
  struct escape {
    std::string roff;
    std::string text;
  };
  static const std::vector<escape> k_escapes = {{"\\-", "-"},   {"\\fB", ""},  {"\\fI", ""},
                                                {"\\fR", ""},   {"\\fP", ""},  {"\\(aq", "'"},
                                                {"\\(mu", "x"}, {"\\e", "\\"}, {"\\&", ""}};
  std::string text;
  for (std::size_t at = 0; at < line.size();) {
    bool matched = false;
    for (const escape& e : k_escapes) {
      if (line.compare(at, e.roff.size(), e.roff) == 0) {
        text += e.text;
        at += e.roff.size();
        matched = true;
        break;
      }
    }
    if (!matched) text += line[at++];
  }
  return text;
}

// A .ta request: stops in n (character widths), "T" before the repeat.
tab_stops parse_ta(const std::string& request) {
  tab_stops tabs;
  tabs.repeat = 0;
  std::istringstream words(request.substr(3));
  bool repeat_next = false;
  for (std::string word; words >> word;) {
    if (word == "T") {
      repeat_next = true;
      continue;
    }
    if (word.size() < 2 || word.back() != 'n') {
      ADD_FAILURE() << "tab stop not in n: " << request;
      continue;
    }
    const int column = std::stoi(word.substr(0, word.size() - 1));
    if (repeat_next) {
      tabs.repeat = column;
    } else {
      tabs.stops.push_back(column);
    }
    repeat_next = false;
  }
  return tabs;
}

// Every .EX block of a page, with the tab stops in force in it (a .ta holds
// until the next one, across blocks).
std::vector<example_block> page_examples(const std::string& page) {
  std::ifstream in(k_pages + "/" + page);
  EXPECT_TRUE(in.good()) << page;
  std::vector<example_block> blocks;
  tab_stops tabs;
  bool inside = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.rfind(".ta", 0) == 0 && (line.size() == 3 || line[3] == ' ')) tabs = parse_ta(line);
    if (line.rfind(".EX", 0) == 0) {
      inside = true;
      blocks.push_back({number, {}, tabs});
    } else if (line.rfind(".EE", 0) == 0) {
      inside = false;
    } else if (inside && line.rfind(".ta", 0) == 0) {
      blocks.back().tabs = tabs;
    } else if (inside && line.rfind(".", 0) != 0) {
      blocks.back().lines.push_back(roff_text(line));
    }
  }
  return blocks;
}

// A line with its tabs expanded to the stops, as a renderer sets it.
std::string expand_tabs(const std::string& line, const tab_stops& tabs) {
  std::string text;
  for (const char c : line) {
    if (c != '\t') {
      text += c;
      continue;
    }
    const int column = static_cast<int>(text.size());
    int next = -1;
    for (const int stop : tabs.stops) {
      if (stop > column) {
        next = stop;
        break;
      }
    }
    if (next < 0 && tabs.repeat > 0) {
      const int last = tabs.stops.empty() ? 0 : tabs.stops.back();
      next = last + ((std::max(column, last) - last) / tabs.repeat + 1) * tabs.repeat;
    }
    if (next > column) text.append(static_cast<std::size_t>(next - column), ' ');
  }
  return text;
}

std::string trimmed_end(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// A rendering's lines, overstrikes (bold, underline) removed and trailing
// blanks dropped.
std::vector<std::string> rendered_lines(const std::string& text) {
  std::string plain;
  for (const char c : text) {
    if (c == '\b') {
      if (!plain.empty()) plain.pop_back();
    } else {
      plain += c;
    }
  }
  std::vector<std::string> lines;
  std::istringstream in(plain);
  for (std::string line; std::getline(in, line);) lines.push_back(trimmed_end(line));
  return lines;
}

// True when the rendering holds the lines one after another, all at one
// indent.
bool holds_block(const std::vector<std::string>& rendering, const std::vector<std::string>& block) {
  if (block.empty()) return true;
  const std::string first = trimmed_end(block.front());
  for (std::size_t i = 0; i + block.size() <= rendering.size(); ++i) {
    const std::string& line = rendering[i];
    if (line.size() < first.size() ||
        line.compare(line.size() - first.size(), first.size(), first) != 0)
      continue;
    const std::string indent = line.substr(0, line.size() - first.size());
    if (indent.find_first_not_of(' ') != std::string::npos) continue;
    bool all = true;
    for (std::size_t k = 1; k < block.size() && all; ++k) {
      const std::string want = trimmed_end(block[k]);
      all = rendering[i + k] == (want.empty() ? want : indent + want);
    }
    if (all) return true;
  }
  return false;
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The lines of the examples that follow the line `after`, up to the next
// command ("$ ") or the end of its block; when `after` is not a command,
// the block that begins with it.
std::vector<std::string> example_after(const std::vector<example_block>& blocks,
                                       const std::string& after) {
  const bool command = after.rfind("$ ", 0) == 0;
  for (const example_block& block : blocks) {
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
      if (block.lines[i] != after) continue;
      std::vector<std::string> lines;
      for (std::size_t k = command ? i + 1 : i;
           k < block.lines.size() && block.lines[k].rfind("$ ", 0) != 0; ++k) {
        lines.push_back(block.lines[k]);
      }
      return lines;
    }
  }
  ADD_FAILURE() << "no example holds: " << after;
  return {};
}

// An example of output as printed: a last line "..." stands for the rest.
void expect_shows(const std::vector<std::string>& example, const std::string& printed) {
  if (!example.empty() && example.back() == "...") {
    const std::string shown = joined_lines({example.begin(), example.end() - 1});
    EXPECT_EQ(printed.substr(0, shown.size()), shown) << printed;
  } else {
    EXPECT_EQ(printed, joined_lines(example));
  }
}

const std::vector<std::string> k_pages_list = {"guidedump.1", "commercial.1", "orvane-formats.5"};

TEST(ManExamples, RenderAsWrittenWithTheirTabs) {
  REQUIRE_PROGRAM(man, "man", "man-db");
  REQUIRE_PROGRAM(mandoc, "mandoc", "mandoc");
  run_options options;
  options.environment = {"MANWIDTH=80"};
  options.unset = {"MANPAGER", "PAGER", "MANOPT", "MAN_KEEP_FORMATTING"};
  for (const std::string& page : k_pages_list) {
    const std::string path = k_pages + "/" + page;
    struct renderer_case {
      std::string name;
      run_result rendering;
    };
    const std::vector<renderer_case> renderers = {
        {"man (groff)", run_program(man, {"-l", "-P", "cat", path}, options)},
        {"mandoc", run_program(mandoc, {"-T", "ascii", path}, options)},
    };
    const std::vector<example_block> blocks = page_examples(page);
    EXPECT_FALSE(blocks.empty()) << page;
    for (const renderer_case& r : renderers) {
      ASSERT_EQ(r.rendering.status, 0) << r.name << " " << page << "\n" << r.rendering.err;
      const std::vector<std::string> rendering = rendered_lines(r.rendering.out);
      for (const example_block& block : blocks) {
        SCOPED_TRACE(r.name + " " + page + ":" + std::to_string(block.line));
        std::vector<std::string> expected;
        for (const std::string& line : block.lines)
          expected.push_back(expand_tabs(line, block.tabs));
        EXPECT_TRUE(holds_block(rendering, expected)) << joined_lines(expected) << "not in\n"
                                                      << r.rendering.out;
      }
    }
  }
}

// Record 0, then one record for each offset from a base time, flag 0x01
// where marked.
std::string index_of(const std::vector<std::int64_t>& offsets, const std::vector<bool>& marked) {
  constexpr std::uint64_t k_t0 = 1700000000 * k_second;
  std::string bytes = make_record(0, 5, 0x77);
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    bytes += make_record(marked[i] ? 1 : 0, k_t0 + static_cast<std::uint64_t>(offsets[i]));
  }
  return bytes;
}

TEST(ManExamples, ListingOfTheSampleIsWhatGuidedumpPrints) {
  const std::string installed = "/usr/share/doc/orvane-tools/sample.snapshot";
  const std::vector<std::string> example =
      example_after(page_examples("guidedump.1"), "$ guidedump " + installed + " | head -n 6");
  const run_result r = run_program(k_guidedump, {SAMPLE_PATH});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string head;
  std::string line;
  for (int i = 0; i < 6 && std::getline(lines, line); ++i) head += line + "\n";
  ASSERT_EQ(head.rfind(std::string(SAMPLE_PATH) + " {\n", 0), 0u) << head;
  head.replace(0, std::string(SAMPLE_PATH).size(), installed);
  expect_shows(example, head);
}

// The session of commercial(1)'s examples, run in a folder with the inputs
// they describe: a recording at 25 frames per second, one index record a
// frame, and a detector's list of one break.
TEST(ManExamples, SessionOfCommercialPrintsWhatThePageShows) {
  temp_dir dir;
  std::vector<std::int64_t> offsets;
  for (std::int64_t frame = 0; frame < 7623; ++frame) offsets.push_back(frame * 40000000);
  write_file(dir.file("rec.idx"), index_of(offsets, std::vector<bool>(offsets.size(), false)));
  write_file(dir.file("rec.edl"), "120.48\t184.44\t3\n");
  const std::vector<example_block> blocks = page_examples("commercial.1");
  const std::vector<std::vector<std::string>> commands = {
      {"--dry-run", "--edl", "rec.edl", "--replace", "rec.idx"},
      {"--edl", "rec.edl", "--replace", "rec.idx"},
      {"--list", "rec.idx"},
  };
  run_options options;
  options.directory = dir.path();
  for (const std::vector<std::string>& args : commands) {
    std::string command = "$ commercial";
    for (const std::string& a : args) command += " " + a;
    SCOPED_TRACE(command);
    const run_result r = run_program(k_commercial, args, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    expect_shows(example_after(blocks, command), r.out);
  }
}

TEST(ManExamples, FfmpegMetadataIsWhatTheListingPrints) {
  temp_dir dir;
  write_file(dir.file("rec.idx"),
             index_of({0, 600 * k_second, 700 * k_second}, {false, true, false}));
  const run_result r = run_program(k_commercial, {"--list=ffmetadata", dir.file("rec.idx")});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_shows(example_after(page_examples("orvane-formats.5"), ";FFMETADATA1"), r.out);
}

// The break lists of orvane-formats(5) as files: commercial reads them
// whole, with no note, and finds the breaks the page describes.
TEST(ManExamples, BreakListsAreListsThatCommercialReads) {
  struct list_case {
    std::string first_line;
    std::string breaks;  // the dry run's report
  };
  const std::vector<list_case> cases = {
      {"## breaks of rec.ts", "121\t182\t3\n1200\t1410\t3\n## 273 records would change\n"},
      {"FILE PROCESSING COMPLETE   9090 FRAMES AT  2997",
       "121\t182\t3\n## 62 records would change\n"},
  };
  // One record a second for 25 minutes.
  temp_dir dir;
  std::vector<std::int64_t> offsets;
  for (std::int64_t s = 0; s <= 1500; ++s)
    offsets.push_back(s * static_cast<std::int64_t>(k_second));
  write_file(dir.file("rec.idx"), index_of(offsets, std::vector<bool>(offsets.size(), false)));
  const std::vector<example_block> blocks = page_examples("orvane-formats.5");
  for (const list_case& t : cases) {
    SCOPED_TRACE(t.first_line);
    write_file(dir.file("list"), joined_lines(example_after(blocks, t.first_line)));
    const run_result r =
        run_program(k_commercial, {"--dry-run", "--edl", dir.file("list"), dir.file("rec.idx")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, t.breaks);
  }
}

}  // namespace
