// guidedump with no arguments: one snapshot read from standard input, from a
// file or a pipe, listed as the file mode lists it inside a "stdin" block;
// inputs that end early, lie about their sizes, cannot be read, or carry
// line-end bytes and trailing bytes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "guidedump/testing/snapshot_builder.h"
#include "guidedump/testing/snapshot_testing.h"
#include "tests/guidedump/guidedump_testing.h"
#include "tests/support/run_program.h"

using namespace guidedump;

namespace {

// Runs the built guidedump as a child process and compares its exit status, standard output and
// standard error with what each input should give. Most tests build a snapshot in memory, write it
// to the scratch directory and hand it over as standard input from a file or through a FIFO fed by
// a second thread. Where the argument mode is the reference, its listing first goes through
// as_stdin_listing, since the two modes differ on purpose in a few lines. Truncated and oversized
// inputs are checked against exact messages, so the section sizes of 32, 776, 624 and 444 bytes
// are built into the expected numbers.
const std::string k_program = GUIDEDUMP_PATH;

// The lines of text that do not begin with prefix.
std::string without_lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> kept;
  for (const std::string& line : lines_of(text)) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    // lines_starting makes the opposite choice, so for one prefix each line lands in exactly one
    // of the two results.
    if (line.rfind(prefix, 0) != 0) kept.push_back(line);
  }
  return joined(kept);
}

// The lines of text that begin with prefix.
std::string lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> kept;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind(prefix, 0) == 0) kept.push_back(line);
  }
  return joined(kept);
}

// What the file mode's listing becomes in the standard-input mode: the block
// is named "stdin" and "Num Channels #2" shows the channel position, which
// ends at num_channels_1.
std::string as_stdin_listing(const std::string& file_listing) {
  std::vector<std::string> lines = lines_of(file_listing);
  if (lines.empty()) return "";
  lines.front() = "stdin {";
  std::string channels_1;
  for (const std::string& line : lines) {
    // Found in a pass of its own, so that the second loop has the line whatever the order of the
    // two. A listing with a "#2" line must have a "#1" line too: otherwise channels_1 stays empty
    // and replace throws out_of_range.
    if (line.find("Num Channels #1") != std::string::npos) channels_1 = line;
  }
  for (std::string& line : lines) {
    if (line.find("Num Channels #2") != std::string::npos) {
      // Copying the whole line keeps the hexadecimal and decimal columns in step. With stored
      // counts 2 and 9, the file's "0x00000009 9" becomes "0x00000002 2".
      line = channels_1;
      line.replace(line.find("#1"), 2, "#2");
    }
  }
  return joined(lines);
}

// The full frame of blocks with zero values, expected when not one byte could be had, be it from
// empty input or from a failed read. The comparison is byte for byte, so the tabs and the spaces
// after the Flags value count.
const std::string k_empty_listing =
    "stdin {\n"
    "  Orvane Guide Snapshot {\n"
    "    Orvane Guide Header {\n"
    "      Version                 \t0x00000000            0\n"
    "      Struct Size             \t0x00000000            0\n"
    "      Num Channels #1         \t0x00000000            0\n"
    "      Num Channels #2         \t0x00000000            0\n"
    "      Group Data Offset       \t0x00000000            0\n"
    "      Channel Offset          \t0x00000000            0\n"
    "      Show Offset             \t0x00000000            0\n"
    "      Flags                   \t0            \n"
    "    }\n"
    "    Group Data {\n"
    "      Struct Size             \t0x00000000            0\n"
    "      Num Categories          \t0x00000000            0\n"
    "    }\n"
    "    Orvane Channels {\n"
    "    }\n"
    "    Orvane Shows {\n"
    "    }\n"
    "  }\n"
    "}\n";

class GuidedumpStdin : public scratch_test {
 protected:
  // The program may exit before the feeder has written everything. With SIGPIPE ignored, write
  // then returns an error and the feeder thread stops; otherwise the signal would kill the whole
  // test process.
  static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

  // Runs guidedump with bytes on standard input, through a pipe fed in
  // pieces of piece bytes.
  run_result run_piped(const std::vector<std::uint8_t>& bytes, std::size_t piece,
                       std::chrono::microseconds pause = std::chrono::microseconds(0)) {
    const std::string fifo = dir_.file("pipe" + std::to_string(++pipes_));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has a
    // result to return.
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    run_result r;
    {
      // The feeder must exist before the program runs: opening a FIFO blocks until the other end
      // is opened too, and run_program returns only with the program's result. The inner scope
      // ends with the feeder's destructor, which joins the thread.
      fifo_feeder producer(fifo, text_of(bytes), piece, pause);
      r = run_program(k_program, {}, stdin_from(fifo));
    }
    return r;
  }
  // Numbers the FIFOs of one test, since mkfifo fails on a name that exists and a test may call
  // run_piped more than once.
  int pipes_ = 0;
};

struct agreement_case {
  const char* name;
  snapshot_source source;
  std::string skipping;  // the standard-input mode's "Skipping channel" lines
};

// Inputs on which both modes must agree. Only empty channels before the first one with shows are
// reported: 0 0 3 0 1 gives lines for channels 0 and 1 but none for 3, and 2 0 5 gives none.
std::vector<agreement_case> agreement_cases() {
  snapshot_source mismatch = snapshot_with({1, 0});
  mismatch.header.num_channels_2 = 9;
  snapshot_source offsets = snapshot_with({2, 1});
  // Sections laid end to end after the 32-byte header would start at 32, 808 and 2056. These
  // offsets say 40, 816 and 2064, each 8 too high.
  offsets.header.group_data_offset = 40;
  offsets.header.channel_offset = 40 + 776;
  offsets.header.show_offset = 40 + 776 + 2 * 624;
  snapshot_source odd = snapshot_with({0, 1});
  odd.header.version = 0x00030002;
  odd.groups.struct_size = 800;
  odd.shows[0].program.fixed_program_record.tmsid = 77;
  return {
      {"stored 0 0 3 0 1", snapshot_with({0, 0, 3, 0, 1}),
       "Skipping channel 0: 0\nSkipping channel 1: 0\n"},
      {"every channel empty", snapshot_with({0, 0}),
       "Skipping channel 0: 0\nSkipping channel 1: 0\n"},
      {"no channels", snapshot_with({}), ""},
      {"stored 2 0 5", snapshot_with({2, 0, 5}), ""},
      {"num_channels_2 differs", mismatch, ""},
      {"offsets disagree", offsets, ""},
      {"odd values", odd, "Skipping channel 0: 0\n"},
  };
}

TEST_F(GuidedumpStdin, ListingIsTheFileListingExceptForTheListedDifferences) {
  for (const agreement_case& t : agreement_cases()) {
    SCOPED_TRACE(t.name);
    const std::string path = write("a.snap", build_snapshot(t.source));
    const run_result file = run_program(k_program, {path});
    const run_result in = run_program(k_program, {}, stdin_from(path));
    EXPECT_EQ(in.status, 0);
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(in.out, as_stdin_listing(file.out));
    EXPECT_EQ(block_fault(in.out), "");
    // Standard error: the file mode's position checks are not made, and the
    // leading channels without shows are reported.
    EXPECT_EQ(without_lines_starting(in.err, "Skipping channel "),
              without_lines_starting(file.err, "Unexpected p == start + ss->guide_header."));
    // Together with the comparison above, this accounts for all of standard error: a line outside
    // the two filtered prefixes has to appear in both modes.
    EXPECT_EQ(lines_starting(in.err, "Skipping channel "), t.skipping);
  }
}

TEST_F(GuidedumpStdin, NumChannels2ShowsTheChannelCountAndTheMismatchIsStillReported) {
  snapshot_source source = snapshot_with({1, 0});
  source.header.num_channels_2 = 9;
  const std::string path = write("a.snap", build_snapshot(source));
  const run_result file = run_program(k_program, {path});
  const run_result in = run_program(k_program, {}, stdin_from(path));
  // One line only, because channel 0 has shows and so no channel is reported as skipped.
  ASSERT_EQ(lines_of(in.err).size(), 1u);
  EXPECT_EQ(in.err.rfind("Unexpected h->num_channels_1 == h->num_channels_2 guide:", 0), 0u);
  // The file mode must open with the very same message, but may print more after it.
  EXPECT_EQ(file.err.rfind(in.err, 0), 0u);
  EXPECT_NE(file.out.find("      Num Channels #2         \t0x00000009            9\n"),
            std::string::npos);
  EXPECT_NE(in.out.find("      Num Channels #2         \t0x00000002            2\n"),
            std::string::npos);
}

TEST_F(GuidedumpStdin, SlowPipeInSmallPiecesGivesTheListingOfTheFile) {
  const std::vector<std::uint8_t> bytes = build_snapshot(snapshot_with({0, 3, 1}));
  const std::string path = write("a.snap", bytes);
  const run_result from_file = run_program(k_program, {}, stdin_from(path));
  ASSERT_EQ(from_file.status, 0);
  ASSERT_EQ(from_file.err, "Skipping channel 0: 0\n");
  // About 700 pieces of 7 bytes, 200 microseconds apart.
  const run_result slow = run_piped(bytes, 7, std::chrono::microseconds(200));
  EXPECT_EQ(slow.status, 0);
  EXPECT_EQ(slow.err, from_file.err);
  EXPECT_EQ(slow.out, from_file.out);
  // The snapshot has 808 + 3 x 624 + 4 x 444 = 4456 bytes, so here it goes out as a single piece.
  const run_result fast = run_piped(bytes, 65536);
  EXPECT_EQ(fast.status, 0);
  EXPECT_EQ(fast.err, from_file.err);
  EXPECT_EQ(fast.out, from_file.out);
}

TEST_F(GuidedumpStdin, EmptyInputListsAnEmptySnapshot) {
  const run_result r = run_program(k_program, {});  // /dev/null
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Input ends inside the guide header: 32 bytes needed, 0 read\n");
  EXPECT_EQ(r.out, k_empty_listing);
  // With no bytes the feeder only opens and closes the FIFO, so the program meets end of file on a
  // pipe instead of on /dev/null.
  const run_result piped = run_piped({}, 7);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, r.err);
  EXPECT_EQ(piped.out, k_empty_listing);
}

TEST_F(GuidedumpStdin, InputCutAtASectionEdgeIsReportedOnceAndEveryBlockCloses) {
  // 808 + 4 x 624 + 3 x 444 = 4636 bytes.
  const std::vector<std::uint8_t> whole = build_snapshot(snapshot_with({0, 2, 0, 1}));
  ASSERT_EQ(whole.size(), 4636u);
  struct cut_case {
    std::size_t length;
    std::string err;
  };
  // Expected only from 3304 bytes on: the skipped channel is reported once the channel section has
  // arrived whole.
  const std::string skip = "Skipping channel 0: 0\n";
  // Sections end at 32, 808, 3304 (808 + 4 x 624), 4192 (3304 + 2 x 444) and 4636. Each edge is
  // tried one byte short and exact. An exact cut blames the next section with 0 read, and the
  // count needed is for all shows of a channel, so one whole show of two still reads "888 bytes
  // needed, 444 read".
  const std::vector<cut_case> cases = {
      {1, "Input ends inside the guide header: 32 bytes needed, 1 read\n"},
      {31, "Input ends inside the guide header: 32 bytes needed, 31 read\n"},
      {32, "Input ends inside the group data: 776 bytes needed, 0 read\n"},
      {807, "Input ends inside the group data: 776 bytes needed, 775 read\n"},
      {808, "Input ends inside the channel section: 2496 bytes needed, 0 read\n"},
      {809, "Input ends inside the channel section: 2496 bytes needed, 1 read\n"},
      {3303, "Input ends inside the channel section: 2496 bytes needed, 2495 read\n"},
      {3304, skip + "Input ends inside the show section of channel 1: 888 bytes needed, 0 read\n"},
      {3304 + 444,
       skip + "Input ends inside the show section of channel 1: 888 bytes needed, 444 read\n"},
      {4191,
       skip + "Input ends inside the show section of channel 1: 888 bytes needed, 887 read\n"},
      {4192, skip + "Input ends inside the show section of channel 3: 444 bytes needed, 0 read\n"},
      {4635,
       skip + "Input ends inside the show section of channel 3: 444 bytes needed, 443 read\n"},
      {4636, skip},
  };
  for (const cut_case& t : cases) {
    SCOPED_TRACE(t.length);
    const std::vector<std::uint8_t> cut(whole.begin(),
                                        whole.begin() + static_cast<std::ptrdiff_t>(t.length));
    const run_result r = run_program(k_program, {}, stdin_from(write("cut.snap", cut)));
    // An early end is reported but is not a failure of the program.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, t.err);
    EXPECT_EQ(block_fault(r.out), "");
    EXPECT_EQ(r.out.rfind("stdin {\n  Orvane Guide Snapshot {\n", 0), 0u);
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_address_sanitizer = true;
#else
constexpr bool k_address_sanitizer = false;
#endif

// Runs guidedump on the file at stdin_path with its address space limited
// to limit bytes, so that a buffer sized from a claim cannot be had.
run_result run_limited(const std::string& stdin_path, rlim_t limit, temp_dir& dir) {
  // Output goes to files, so the parent can simply wait and read them afterwards, with no pipe
  // that could fill up and stall the child.
  const std::string out_path = dir.file("limited.out");
  const std::string err_path = dir.file("limited.err");
  const pid_t pid = fork();
  if (pid == 0) {
    // Soft and hard limit are both set, and in the child alone; the limit stays in force across
    // execl, while the test process keeps its own.
    const rlimit bound{limit, limit};
    const int in = open(stdin_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit leaves without running the exit handlers or flushing the stdio buffers that fork
    // copied from the test process. Status 127 then fails the caller's check for 0.
    if (in < 0 || out < 0 || err < 0 || setrlimit(RLIMIT_AS, &bound) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execl(k_program.c_str(), k_program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  run_result r;
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit status and gives -1, which no expected status equals.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

TEST_F(GuidedumpStdin, SizesClaimedByTheInputAreRefusedOrCostOnlyWhatArrives) {
  snapshot_source many_channels = snapshot_with({});
  // The largest count whose section stays below 2^31 bytes: 3441480 x 624 = 2147483520. One more
  // channel gives 2147484144 and is refused by its size. For shows of 444 bytes the same edge lies
  // between 4836674 and 4836675.
  many_channels.header = make_header(3441480);
  snapshot_source too_many_channels = snapshot_with({});
  too_many_channels.header = make_header(3441481);
  struct claim_case {
    const char* name;
    snapshot_source source;
    std::size_t extra;
    std::string err;
  };
  // The first two claims are accepted, and the input then ends after the 100 extra bytes. The
  // others are refused with a message that names the size. In the last, 0xFFFFFFFF + 1 =
  // 4294967296 would be 0 in 32 bits, so the expected text also proves that the sum is kept wider.
  const std::vector<claim_case> cases = {
      {"channel section of 2 GB, 100 bytes sent", many_channels, 100,
       "Input ends inside the channel section: 2147483520 bytes needed, 100 read\n"},
      {"show section of 2 GB, 100 bytes sent", snapshot_with({4836674}, 0), 100,
       "Input ends inside the show section of channel 0: 2147483256 bytes needed, 100 read\n"},
      {"channel section over 2 GB", too_many_channels, 100,
       "Channel section of 3441481 channels (2147484144 bytes) is too large to read\n"},
      {"show section over 2 GB", snapshot_with({1, 4836675}, 1), 0,
       "Show section of channel 1 (4836675 shows, 2147483700 bytes) is too large to read\n"},
      {"stored values whose sum wraps", snapshot_with({0xFFFFFFFF, 1}, 0), 0,
       "Show section of 4294967296 shows in all is too large to read\n"},
  };
  for (const claim_case& t : cases) {
    SCOPED_TRACE(t.name);
    std::vector<std::uint8_t> bytes = build_snapshot(t.source);
    bytes.insert(bytes.end(), t.extra, 0x41);
    const std::string path = write("claim.snap", bytes);
    // The sanitizer's shadow memory needs more address space than the limit.
    const run_result r = k_address_sanitizer ? run_program(k_program, {}, stdin_from(path))
                                             : run_limited(path, rlim_t{256} << 20, dir_);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, t.err);
    EXPECT_EQ(block_fault(r.out), "");
  }
}

// block_fault is not used here: a line feed inside a label splits its value line, and the
// remainder is no well-formed line of a block.
TEST_F(GuidedumpStdin, LineEndAndEndOfFileBytesPassUnchanged) {
  snapshot_source source = snapshot_with({1, 2});
  // The literal is split because a hexadecimal escape takes in every hex digit that follows, and C
  // is one.
  set_text(source.channels[0].label,
           "A\r\nB\x1a"
           "C");
  // In either byte order, one of this value and the show_id below holds the bytes 0D 0A side by
  // side.
  source.channels[1].unknown2 = 0x0D0A1A0D;
  source.shows[1].show_id = 0x1A0A0D1A;
  set_text(source.shows[2].program.fixed_program_record.text, "\r\n\x1a");
  source.groups = make_group_data({{0, "Ne\r\nws"}, {3, "\x1a"}});
  const std::vector<std::uint8_t> bytes = build_snapshot(source);
  const std::string path = write("binary.snap", bytes);
  const run_result file = run_program(k_program, {path});
  const run_result in = run_program(k_program, {}, stdin_from(path));
  const run_result piped = run_piped(bytes, 7);
  EXPECT_EQ(in.status, 0);
  EXPECT_EQ(in.out, as_stdin_listing(file.out));
  EXPECT_EQ(piped.out, in.out);
  EXPECT_EQ(piped.err, in.err);
  EXPECT_NE(in.out.find("\tA\r\nB\x1a"
                        "C\n"),
            std::string::npos);
  EXPECT_NE(in.out.find("\tNe\r\nws\n"), std::string::npos);
  EXPECT_NE(in.out.find("\t0x0d0a1a0d"), std::string::npos);
}

TEST_F(GuidedumpStdin, TrailingBytesProduceNothing) {
  const std::vector<std::uint8_t> snapshot = build_snapshot(snapshot_with({1, 0}));
  std::vector<std::uint8_t> bytes = snapshot;
  bytes.insert(bytes.end(), 10000, 0x1A);
  const run_result plain = run_program(k_program, {}, stdin_from(write("plain.snap", snapshot)));
  const run_result trailing = run_program(k_program, {}, stdin_from(write("trailing.snap", bytes)));
  // The first piece carries the whole 2500-byte snapshot together with the start of the trailing
  // bytes.
  const run_result piped = run_piped(bytes, 4096);
  EXPECT_EQ(plain.err, "");
  for (const run_result& r : {trailing, piped}) {
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, plain.out);
  }
}

TEST_F(GuidedumpStdin, StandardInputThatCannotBeReadEndsWith255) {
  const std::string directory = dir_.file("directory");
  ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
  // A directory can be opened for reading, but read on it fails with EISDIR. That is told apart
  // from empty input by the message and by status 255, although the listing is the same.
  const run_result r = run_program(k_program, {}, stdin_from(directory));
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Couldn't read standard input: Is a directory\n");
  EXPECT_EQ(r.out, k_empty_listing);
}

TEST_F(GuidedumpStdin, FullStandardOutputIsAnErrorWithStatus1) {
  run_options options = stdin_from(write("a.snap", build_snapshot(snapshot_with({2}))));
  // Each write to /dev/full fails with ENOSPC, which must turn into a message and a failing status
  // instead of a listing lost in silence.
  options.stdout_path = "/dev/full";
  const run_result r = run_program(k_program, {}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "guidedump: error writing standard output: No space left on device\n");
}

}  // namespace
