// guidedump on files: blocks in argument order, files that cannot be opened
// or read, pipes, a full standard output, truncated snapshots, time zones.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "guidedump/test_records.h"
#include "tests/support/run_program.h"

namespace {

const std::string k_program = GUIDEDUMP_PATH;

std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

show_record sample_show(std::uint32_t n) {
  program_texts texts;
  texts.title = "Show " + std::to_string(n);
  show_record rs = make_show_record(make_channel_record(n, "KQED", "Public TV", "CA00001"),
                                    make_program_record(0x3, 1000000000 + n, n, 30, texts));
  rs.show_id = 1000000000 + n;
  return rs;
}

// A valid snapshot: channels with the given stored counts and their shows.
std::vector<std::uint8_t> snapshot_bytes(const std::vector<std::uint32_t>& stored) {
  snapshot_source source;
  source.header = make_header(static_cast<std::uint32_t>(stored.size()));
  source.groups = make_group_data({{0, "News"}, {3, "Sports"}});
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    source.channels.push_back(make_guide_channel(1, stored[i], "Rule", sample_show(500),
                                                 make_theme_record(0x4, 60, "news")));
    for (std::uint32_t k = 0; k < stored[i]; ++k) source.shows.push_back(sample_show(++n));
  }
  return build_snapshot(source);
}

run_options in_directory(const std::string& path) {
  run_options options;
  options.directory = path;
  return options;
}
run_options stdin_from(const std::string& path) {
  run_options options;
  options.stdin_path = path;
  return options;
}
run_options stdout_to(const std::string& path) {
  run_options options;
  options.stdout_path = path;
  return options;
}
run_options with_environment(const std::string& entry) {
  run_options options;
  options.environment.push_back(entry);
  return options;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "" when every line of the listing sits at the indent of its block and
// every block that opens also closes; otherwise the first fault.
std::string block_fault(const std::string& listing) {
  if (!listing.empty() && listing.back() != '\n') return "listing does not end with a newline";
  std::size_t depth = 0;
  std::size_t number = 0;
  for (const std::string& line : lines_of(listing)) {
    ++number;
    const std::size_t indent = line.find_first_not_of(' ');
    const std::string where = "line " + std::to_string(number) + " \"" + line + "\": ";
    if (indent == std::string::npos) return where + "blank";
    if (line == std::string(indent, ' ') + "}") {
      if (depth == 0) return where + "closes no block";
      --depth;
      if (indent != 2 * depth) return where + "wrong indent";
    } else {
      if (indent != 2 * depth) return where + "wrong indent";
      if (line.size() >= 2 && line.compare(line.size() - 2, 2, " {") == 0) {
        ++depth;
      } else if (depth == 0 || line.find('\t') == std::string::npos) {
        return where + "not a value line";
      }
    }
  }
  return depth == 0 ? "" : "blocks left open";
}

class GuidedumpProgram : public testing::Test {
 protected:
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir_.file(name);
    write_file(path, text_of(bytes));
    return path;
  }
  temp_dir dir_;
};

TEST_F(GuidedumpProgram, OneFileIsOneBlockNamedByTheArgument) {
  const std::string path = write("a.snap", snapshot_bytes({1}));
  const run_result r = run_program(k_program, {path});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), path + " {");
  EXPECT_EQ(lines[1], "  Orvane Guide Snapshot {");
  EXPECT_EQ(lines.back(), "}");
  EXPECT_EQ(block_fault(r.out), "");
}

TEST_F(GuidedumpProgram, TwoFilesAreTwoBlocksInArgumentOrder) {
  const std::string a = write("a.snap", snapshot_bytes({}));
  const std::string b = write("b.snap", snapshot_bytes({2}));
  const run_result first = run_program(k_program, {a});
  const run_result second = run_program(k_program, {b});
  const run_result both = run_program(k_program, {a, b});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.err, "");
  EXPECT_EQ(both.out, first.out + second.out);
  const run_result reversed = run_program(k_program, {b, a});
  EXPECT_EQ(reversed.out, second.out + first.out);
}

TEST_F(GuidedumpProgram, MissingFileEndsTheProgramWith255AfterTheEarlierBlocks) {
  const std::string a = write("a.snap", snapshot_bytes({1}));
  const std::string b = write("b.snap", snapshot_bytes({}));
  const std::string missing = dir_.file("missing.snap");
  const run_result alone = run_program(k_program, {a});
  const run_result r = run_program(k_program, {a, missing, b});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Couldn't open " + missing + "\n");
  EXPECT_EQ(r.out, alone.out);

  const run_result first_missing = run_program(k_program, {missing, a});
  EXPECT_EQ(first_missing.status, 255);
  EXPECT_EQ(first_missing.err, "Couldn't open " + missing + "\n");
  EXPECT_EQ(first_missing.out, "");
}

TEST_F(GuidedumpProgram, DirectoryIsAFileThatCannotBeRead) {
  const std::string a = write("a.snap", snapshot_bytes({1}));
  const std::string b = write("b.snap", snapshot_bytes({}));
  const std::string sub = dir_.file("sub");
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  const run_result alone = run_program(k_program, {a});
  const run_result r = run_program(k_program, {a, sub, b});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Couldn't read " + sub + ": Is a directory\n");
  // Its block is left empty and closed; later files are not read.
  EXPECT_EQ(r.out, alone.out + sub + " {\n}\n");
}

TEST_F(GuidedumpProgram, UnreadableFileCannotBeOpened) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string a = write("a.snap", snapshot_bytes({}));
  ASSERT_EQ(chmod(a.c_str(), 0), 0);
  const run_result r = run_program(k_program, {a});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Couldn't open " + a + "\n");
  EXPECT_EQ(r.out, "");
}

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

// Writes bytes into a FIFO from another thread while the program reads it.
class fifo_feeder {
 public:
  fifo_feeder(const std::string& path, std::string bytes)
      : thread_([path, bytes] {
          const int fd = open(path.c_str(), O_WRONLY);
          if (fd < 0) return;
          write_all(fd, bytes);
          close(fd);
        }) {}
  ~fifo_feeder() { thread_.join(); }
  fifo_feeder(const fifo_feeder&) = delete;
  fifo_feeder& operator=(const fifo_feeder&) = delete;

 private:
  std::thread thread_;
};

TEST_F(GuidedumpProgram, FifoArgumentIsReadToItsEnd) {
  // More than one read's worth, so the listing needs every piece of the pipe.
  const std::vector<std::uint8_t> bytes = snapshot_bytes({150, 100});
  ASSERT_GT(bytes.size(), 100000u);
  write("same", bytes);
  const run_result expected = run_program(k_program, {"same"}, in_directory(dir_.path()));
  ASSERT_EQ(expected.status, 0);

  const std::string fifo_dir = dir_.file("fifo");
  ASSERT_EQ(mkdir(fifo_dir.c_str(), 0755), 0);
  const std::string fifo = fifo_dir + "/same";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  run_result r;
  {
    fifo_feeder feeder(fifo, text_of(bytes));
    r = run_program(k_program, {"same"}, in_directory(fifo_dir));
  }
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, expected.out);
}

TEST_F(GuidedumpProgram, DevStdinArgumentReadsAPipedStandardInput) {
  const std::vector<std::uint8_t> bytes = snapshot_bytes({3});
  write("in", bytes);
  const run_result from_file = run_program(k_program, {"/dev/stdin"}, stdin_from(dir_.file("in")));
  EXPECT_EQ(from_file.status, 0);
  EXPECT_EQ(from_file.err, "");

  // Standard input is an unnamed pipe, which the program opens again by name.
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  const std::string pipe_path = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fds[0]);
  std::thread feeder([&] {
    write_all(fds[1], text_of(bytes));
    close(fds[1]);
  });
  const run_result from_pipe = run_program(k_program, {"/dev/stdin"}, stdin_from(pipe_path));
  feeder.join();
  close(fds[0]);
  EXPECT_EQ(from_pipe.status, 0);
  EXPECT_EQ(from_pipe.err, "");
  EXPECT_EQ(from_pipe.out, from_file.out);
  EXPECT_EQ(lines_of(from_pipe.out).front(), "/dev/stdin {");
}

TEST_F(GuidedumpProgram, FullStandardOutputIsAnErrorWithStatus1) {
  const std::string a = write("a.snap", snapshot_bytes({2}));
  const run_result r = run_program(k_program, {a}, stdout_to("/dev/full"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "guidedump: error writing standard output: No space left on device\n");

  // A failed write outranks the file that cannot be opened: both are told.
  const std::string missing = dir_.file("missing");
  const run_result both = run_program(k_program, {a, missing}, stdout_to("/dev/full"));
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.err, "guidedump: error writing standard output: No space left on device\n"
                      "Couldn't open " + missing + "\n");
}

TEST_F(GuidedumpProgram, StandardOutputCarriesOnlyTheListing) {
  std::vector<std::uint8_t> bytes = snapshot_bytes({1, 1});
  bytes[3] = 0x02;  // version 0x00030002
  bytes.resize(bytes.size() - 10);
  const std::string a = write("a.snap", bytes);
  const run_result r = run_program(k_program, {a});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(lines_of(r.err).size(), 2u) << r.err;
  EXPECT_EQ(r.err.rfind("Unexpected h->version == 0x00030001 guide:", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("\nError parsing orvane show 1\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("Unexpected"), std::string::npos);
  EXPECT_EQ(r.out.find("Error"), std::string::npos);
  EXPECT_EQ(block_fault(r.out), "");
}

// The real program on cuts of a valid snapshot: every cut gives status 0,
// exactly one parse error (none for the whole file) and a listing whose
// blocks all close.
TEST_F(GuidedumpProgram, EveryBlockClosesAfterATruncation) {
  const std::vector<std::uint8_t> full = snapshot_bytes({1, 0, 1});
  const std::size_t boundaries[] = {0, 32, 808, 808 + 624, 808 + 2 * 624, 808 + 3 * 624, 808 + 3 * 624 + 444,
                                    full.size()};
  std::vector<std::size_t> cuts;
  for (std::size_t cut = 0; cut <= full.size(); cut += 23) cuts.push_back(cut);
  for (std::size_t b : boundaries) {
    for (std::size_t cut = b > 0 ? b - 1 : 0; cut <= b + 1 && cut <= full.size(); ++cut) cuts.push_back(cut);
  }
  for (std::size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string path = write("cut.snap", std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
    const run_result r = run_program(k_program, {path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.signal, 0);
    const std::vector<std::string> err = lines_of(r.err);
    if (cut == full.size()) {
      EXPECT_EQ(r.err, "");
    } else {
      ASSERT_EQ(err.size(), 1u) << r.err;
      EXPECT_EQ(err[0].rfind("Error parsing ", 0), 0u) << r.err;
    }
    EXPECT_EQ(lines_of(r.out).front(), path + " {");
    EXPECT_EQ(block_fault(r.out), "");
  }
}

TEST_F(GuidedumpProgram, TimeZoneChangesOnlyTheDateColumns) {
  const std::string a = write("a.snap", snapshot_bytes({1}));
  const run_result utc = run_program(k_program, {a});
  const run_result tokyo = run_program(k_program, {a}, with_environment("TZ=Asia/Tokyo"));
  ASSERT_EQ(utc.status, 0);
  ASSERT_EQ(tokyo.status, 0);
  const std::vector<std::string> u = lines_of(utc.out);
  const std::vector<std::string> t = lines_of(tokyo.out);
  ASSERT_EQ(u.size(), t.size());
  int changed = 0;
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (u[i] == t[i]) continue;
    ++changed;
    // Same label and value; only the date differs.
    const std::size_t date = u[i].size() - 19;
    EXPECT_EQ(u[i].substr(0, date), t[i].substr(0, date));
  }
  EXPECT_GT(changed, 0);
  // The show's event time 1000000001 is 2001-09-09 01:46:41 UTC.
  EXPECT_NE(utc.out.find("2001-09-09 01:46:41\n"), std::string::npos);
  EXPECT_NE(tokyo.out.find("2001-09-09 10:46:41\n"), std::string::npos);
}

}  // namespace
