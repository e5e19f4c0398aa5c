// The soft checks' line numbers are part of the output ("Unexpected <expression>
// <module>:<line>"), so each check must stay on its line: this table holds
// every check of the parsing modules where it stands, and any moved, added or
// removed check fails here.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace guidedump {

namespace {

// The module is both the name printed in the message and the source file's name without ".cc";
// lines count from 1.
struct check_place {
  const char* module;
  int line;
  const char* expression;
};

// The expressions are compared as text, so they must be spelled as in the source, spaces included.
constexpr check_place k_checks[] = {
    {"guide", 51, "h->version == 0x00030001"},
    {"guide", 52, "h->struct_size == 32"},
    {"guide", 53, "h->num_channels_1 == h->num_channels_2"},
    {"guide", 54, "h->group_data_offset == 32"},
    {"guide", 55, "h->channel_offset == h->group_data_offset + 776"},
    {"guide", 56, "h->show_offset == h->group_data_offset + 776 + 624 * h->num_channels_1"},
    {"guide", 84, "gd->struct_size == 776"},
    {"guide", 85, "gd->num_categories <= 32"},
    {"guide", 138, "c->struct_size == 80"},
    {"guide", 139, "c->unknown1 == 1"},
    {"guide", 140, "c->isvalid == 1"},
    {"guide", 142, "memcmp(c, lots_of_zeros, sizeof *c) == 0"},
    {"guide", 192, "rs->program.fixed_program_record.tmsid == rs->channel.headend_channel.tmsid"},
    {"guide", 316, "p == start + ss->guide_header.group_data_offset"},
    {"guide", 327, "p == start + ss->guide_header.channel_offset"},
    {"guide", 344, "p == start + ss->guide_header.show_offset"},
    {"guide", 506, "0"},
    {"program", 31, "prog->struct_size == 272"},
    {"program", 32, "prog->unknown1 == 1"},
    {"program", 33, "prog->isvalid == 1"},
    {"cg", 68, "prog->record_len == 0 || ((offset + 28 + 3) & 0xfffc) == prog->record_len"},
};

// Reads the source when the test runs, from the directory in GUIDEDUMP_SOURCE_DIR, which the build
// must define. A file that cannot be opened gives no lines, and both tests then fail.
std::vector<std::string> lines_of(const std::string& module) {
  std::ifstream source(std::string(GUIDEDUMP_SOURCE_DIR) + "/" + module + ".cc");
  std::vector<std::string> lines;
  for (std::string line; std::getline(source, line);) lines.push_back(line);
  return lines;
}

// A plain text search: a comment that contains the macro's name with its bracket counts as a check
// too.
bool is_check(const std::string& line) { return line.find("SOFT_CHECK(") != std::string::npos; }

}  // namespace

TEST(SoftCheckLines, EveryCheckStandsOnItsLine) {
  for (const check_place& check : k_checks) {
    SCOPED_TRACE(std::string(check.module) + ":" + std::to_string(check.line) + " " +
                 check.expression);
    const std::vector<std::string> lines = lines_of(check.module);
    // Stops the test before the index below could run past the end of a file that has become
    // shorter.
    ASSERT_LE(static_cast<std::size_t>(check.line), lines.size());
    const std::string& line = lines[static_cast<std::size_t>(check.line) - 1];
    EXPECT_TRUE(is_check(line)) << line;
    // The expression is the check's last argument: the line ends with it.
    const std::string tail = std::string(check.expression) + ");";
    // On a shorter line the unsigned subtraction below would wrap round and substr would throw.
    ASSERT_GE(line.size(), tail.size()) << line;
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  }
}

TEST(SoftCheckLines, NoCheckOutsideTheTable) {
  // A new module with soft checks must be added to this list as well as to the table, or its
  // unlisted checks go unnoticed.
  for (const char* module : {"guide", "program", "cg"}) {
    SCOPED_TRACE(module);
    std::size_t listed = 0;
    for (const check_place& check : k_checks)
      listed += std::string(check.module) == module ? 1u : 0u;
    std::size_t found = 0;
    for (const std::string& line : lines_of(module)) found += is_check(line) ? 1u : 0u;
    // The first test finds a check at each listed line, and no line is listed twice, so equal
    // counts mean that no other line holds one. Two checks on a single line would count as one.
    EXPECT_EQ(found, listed);
  }
}

}  // namespace guidedump
