// guidedump on files: blocks in argument order, files that cannot be opened
// or read, pipes, a full standard output, truncated snapshots, time zones.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "guidedump/testing/snapshot_builder.h"
#include "guidedump/testing/snapshot_testing.h"
#include "tests/guidedump/guidedump_testing.h"
#include "tests/support/run_program.h"

using namespace guidedump;

namespace {

// Runs the guidedump program as a separate process on files, devices and pipes, and compares exit
// status, standard error and standard output with what is expected. Tests build snapshot bytes in
// memory, often damage, cut or lengthen them, store them in the fixture's scratch directory and
// pass the path to the program. Many expectations come from a second run on a simpler input, so
// those tests pin how outputs relate and leave the layout to block_fault and to the line-by-line
// listing at the end. Exit statuses seen here are 0 for a listed file, even a damaged one, 255 for
// a file that cannot be opened or read, and 1 for failed output.
const std::string k_program = GUIDEDUMP_PATH;

// A valid snapshot: channels with the given stored counts and their shows.
std::vector<std::uint8_t> snapshot_bytes(const std::vector<std::uint32_t>& stored) {
  return build_snapshot(snapshot_with(stored));
}

// GoogleTest constructs a new fixture object for each test, so names such as a.snap can be reused
// without one test seeing another's files.
class GuidedumpProgram : public scratch_test {};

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
  // block_fault returns its first complaint as text, so comparing with the empty string makes a
  // failure print the offending line.
  EXPECT_EQ(block_fault(r.out), "");
}

TEST_F(GuidedumpProgram, TwoFilesAreTwoBlocksInArgumentOrder) {
  // One snapshot has no channels and the other has one channel with two shows, so the two listings
  // differ in more than their first line and a swapped order shows.
  const std::string a = write("a.snap", snapshot_bytes({}));
  const std::string b = write("b.snap", snapshot_bytes({2}));
  const run_result first = run_program(k_program, {a});
  const run_result second = run_program(k_program, {b});
  const run_result both = run_program(k_program, {a, b});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.err, "");
  // Plain concatenation means that nothing separates the blocks and that no state from the first
  // file leaks into the listing of the second.
  EXPECT_EQ(both.out, first.out + second.out);
  const run_result reversed = run_program(k_program, {b, a});
  EXPECT_EQ(reversed.out, second.out + first.out);
}

// With standard error on the same file as standard output (2>&1), each
// message comes where the reading met it: after the opening line of the
// file's block and after the whole listing of the files before it.
TEST_F(GuidedumpProgram, MessagesInterleaveWithTheListingInReadingOrder) {
  const std::string a = write("a.snap", snapshot_bytes({1}));
  std::vector<std::uint8_t> damaged = snapshot_bytes({});
  // Header words are stored big-endian: version 0x00030001 is the bytes 00 03 00 01, so index 3 is
  // its lowest byte.
  damaged[3] = 0x02;  // version 0x00030002
  const std::string b = write("b.snap", damaged);
  const std::string missing = dir_.file("missing.snap");
  const run_result first = run_program(k_program, {a});
  const run_result second = run_program(k_program, {b});
  // The compared prefix is exactly 36 characters, trailing space included. Stopping here if the
  // message is absent matters, because the splice below would otherwise prove nothing about where
  // messages land.
  ASSERT_EQ(second.err.substr(0, 36), "Unexpected h->version == 0x00030001 ");

  run_options merged;
  merged.merge_stderr = true;
  const run_result r = run_program(k_program, {a, b, missing}, merged);
  EXPECT_EQ(r.status, 255);
  const std::string second_open = b + " {\n";
  ASSERT_EQ(second.out.substr(0, second_open.size()), second_open);
  // The expected text is stitched from the separate runs: the whole first listing, the opening
  // line of b, its message, the rest of b's listing, then the open failure. The missing file
  // contributes no block, only its message.
  EXPECT_EQ(r.out, first.out + second_open + second.err + second.out.substr(second_open.size()) +
                       "Couldn't open " + missing + "\n");
}

TEST_F(GuidedumpProgram, MissingFileEndsTheProgramWith255AfterTheEarlierBlocks) {
  const std::string a = write("a.snap", snapshot_bytes({1}));
  const std::string b = write("b.snap", snapshot_bytes({}));
  const std::string missing = dir_.file("missing.snap");
  const run_result alone = run_program(k_program, {a});
  const run_result r = run_program(k_program, {a, missing, b});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Couldn't open " + missing + "\n");
  // Equality with the run on a alone shows two things: the missing file opens no block, and b,
  // which follows it, is not listed.
  EXPECT_EQ(r.out, alone.out);

  // With the missing file first, a valid later file does not rescue the run: nothing reaches
  // standard output and the status is still 255.
  const run_result first_missing = run_program(k_program, {missing, a});
  EXPECT_EQ(first_missing.status, 255);
  EXPECT_EQ(first_missing.err, "Couldn't open " + missing + "\n");
  EXPECT_EQ(first_missing.out, "");
}

TEST_F(GuidedumpProgram, DirectoryIsAFileThatCannotBeRead) {
  const std::string a = write("a.snap", snapshot_bytes({1}));
  const std::string b = write("b.snap", snapshot_bytes({}));
  const std::string sub = dir_.file("sub");
  // On Linux a directory can be opened for reading, and it is the read that fails, with EISDIR.
  // That is why this case gives "Couldn't read" and an empty block, where a missing file gives
  // "Couldn't open" and no block.
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  const run_result alone = run_program(k_program, {a});
  const run_result r = run_program(k_program, {a, sub, b});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Couldn't read " + sub + ": Is a directory\n");
  // Its block is left empty and closed; later files are not read.
  EXPECT_EQ(r.out, alone.out + sub + " {\n}\n");
}

// A size is a hint, never a limit: a regular file that reports size 0
// (as /proc files do) is read for what it holds.
TEST_F(GuidedumpProgram, FileThatReportsSizeZeroIsStillRead) {
  // The kernel resolves /proc/self in the process that opens it, so the program reads its own
  // status text. That text is no snapshot, yet the run still ends with status 0.
  const run_result r = run_program(k_program, {"/proc/self/status"});
  EXPECT_EQ(r.status, 0);
  // The header and group data take 32 + 776 = 808 bytes, so the absence of these two errors shows
  // that at least that much was read from a file whose reported size is 0.
  EXPECT_EQ(r.err.find("Error parsing guide header"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Error parsing group data"), std::string::npos) << r.err;
  // The header's first word is the text "Name", which the file begins with.
  EXPECT_NE(r.out.find("      Version                 \t0x4e616d65   1315007845\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(block_fault(r.out), "");
}

TEST_F(GuidedumpProgram, ReadErrorIsReportedWithItsReasonAndStatus255) {
  const std::string a = write("a.snap", snapshot_bytes({1}));
  const run_result alone = run_program(k_program, {a});
  // Opening /proc/self/mem succeeds, but reading at offset 0 fails with EIO because address 0 is
  // not mapped. The valid file after it checks that the program stops at the error.
  const run_result r = run_program(k_program, {a, "/proc/self/mem", a});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Couldn't read /proc/self/mem: Input/output error\n");
  EXPECT_EQ(r.out, alone.out + "/proc/self/mem {\n}\n");
}

// A 5 GB file whose first 808 bytes say it holds nothing more is listed
// without reading the rest (it is sparse, so the test costs no disk).
TEST_F(GuidedumpProgram, OnlyWhatTheSnapshotAnnouncesIsRead) {
  const std::vector<std::uint8_t> bytes = snapshot_bytes({});
  const std::string a = write("a.snap", bytes);
  const std::string big = write("big.snap", bytes);
  // Extending with truncate leaves a hole that reads as zeros. 5LL << 30 is 5,368,709,120, which
  // is more than 32 bits can hold, so this also exercises a large file size.
  ASSERT_EQ(truncate(big.c_str(), 5LL << 30), 0);
  const run_result small = run_program(k_program, {a});
  const run_result r = run_program(k_program, {big});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The first line holds the path and differs between the two files, so both outputs are compared
  // from their first newline on.
  EXPECT_EQ(r.out.substr(r.out.find('\n')), small.out.substr(small.out.find('\n')));
}

#if defined(__SANITIZE_ADDRESS__)
// The flag is a constant and not an #if around the test, so the test body is compiled in every
// build and the skip is visible in the results.
constexpr bool k_sanitized = true;
#else
constexpr bool k_sanitized = false;
#endif

// Records that do not fit in memory end the file like a read error, after
// its listing as far as it was parsed. The file is sparse: its header
// announces 200,000 shows, which the file's size can hold.
TEST_F(GuidedumpProgram, RunningOutOfMemoryIsReportedWithStatus255) {
  if (k_sanitized) GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
  snapshot_source source = snapshot_with({0});
  // The count is raised after the snapshot is described and without adding show records, so the
  // file promises 200,000 shows that the builder does not write.
  source.channels[0].stored = 200000;
  const std::vector<std::uint8_t> bytes = build_snapshot(source);
  const std::string a = write("a.snap", bytes);
  // The built part is 808 + 624 = 1,432 bytes, and the added hole is 200,000 * 444 = 88,800,000
  // bytes, so the announced shows are all backed by the file's size and a plain size check cannot
  // reject them.
  ASSERT_EQ(truncate(a.c_str(), static_cast<off_t>(bytes.size() + 200000ull * 444)), 0);
  run_options limited;
  // 64 << 20 is 67,108,864 bytes of address space, less than the 88,800,000 bytes of shows, so the
  // whole set cannot be held. Changing the show count or this limit must keep that relation.
  limited.address_space_limit = 64ul << 20;
  const run_result r = run_program(k_program, {a, a}, limited);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Not enough memory to read " + a + "\n");
  EXPECT_EQ(block_fault(r.out), "");
  EXPECT_NE(r.out.find("    Orvane Channels {\n      Guide Channel {\n"), std::string::npos);
  // rfind gives the last occurrence, so a result of 0 means the opening line appears once, at the
  // very start, although the same path was passed twice.
  EXPECT_EQ(r.out.rfind(a + " {\n"), 0u) << "the second file is not read";
}

TEST_F(GuidedumpProgram, UnreadableFileCannotBeOpened) {
  // Permission bits do not stop root from opening a file, so the open would succeed and the test
  // would fail for a reason that has nothing to do with the program.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string a = write("a.snap", snapshot_bytes({}));
  ASSERT_EQ(chmod(a.c_str(), 0), 0);
  const run_result r = run_program(k_program, {a});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Couldn't open " + a + "\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(GuidedumpProgram, FifoArgumentIsReadToItsEnd) {
  // More than one read's worth, so the listing needs every piece of the pipe.
  const std::vector<std::uint8_t> bytes = snapshot_bytes({150, 100});
  // Two channels and 250 shows make 808 + 2 * 624 + 250 * 444 = 113,056 bytes. That exceeds the
  // 65,536 bytes a Linux pipe holds by default, so the writer has to wait for the program to drain
  // it.
  ASSERT_GT(bytes.size(), 100000u);
  write("same", bytes);
  // The file and the FIFO have the same name in different directories and are passed relative to
  // the working directory, so both listings open with the same line and can be compared whole.
  const run_result expected = run_program(k_program, {"same"}, in_directory(dir_.path()));
  ASSERT_EQ(expected.status, 0);

  const std::string fifo_dir = dir_.file("fifo");
  ASSERT_EQ(mkdir(fifo_dir.c_str(), 0755), 0);
  const std::string fifo = fifo_dir + "/same";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  run_result r;
  {
    // Opening a FIFO for writing blocks until a reader opens it, so the feeder has to run on its
    // own thread, started before the program. The enclosing scope joins that thread before the
    // results are checked.
    fifo_feeder feeder(fifo, text_of(bytes));
    r = run_program(k_program, {"same"}, in_directory(fifo_dir));
  }
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, expected.out);
}

// A character device named as a file is read as far as its snapshot
// announces, like a regular file of the same bytes, never drained to an end
// that it does not have: /dev/zero lists as a file of zeros does.
TEST_F(GuidedumpProgram, CharacterDeviceIsReadOnlyAsFarAsItsSnapshotAnnounces) {
  // 808 zero bytes are a header and group data that announce no channels, so this file and the
  // device offer the program the same snapshot.
  const std::string zeros = write("zeros", std::vector<std::uint8_t>(808, 0));
  run_options limited;
  // The time limit turns a program that keeps reading the device into a failed check of signal
  // below, where the test would otherwise hang.
  limited.time_limit = 10;
  const std::vector<std::string> forms[] = {{}, {"--json"}, {"--check"}};
  for (const std::vector<std::string>& options : forms) {
    SCOPED_TRACE(testing::PrintToString(options));
    std::vector<std::string> device_args = options, file_args = options;
    device_args.push_back("/dev/zero");
    file_args.push_back(zeros);
    const run_result file = run_program(k_program, file_args);
    const run_result device = run_program(k_program, device_args, limited);
    EXPECT_EQ(device.signal, 0) << "the device was read without end";
    EXPECT_EQ(device.status, file.status);
    // Both outputs name the input: the listing's blocks, --check's messages.
    auto as_device = [&](std::string text) {
      // The search restarts from the beginning after each replacement. It ends because the
      // replacement does not contain the path being searched for.
      for (std::size_t at; (at = text.find(zeros)) != std::string::npos;)
        text.replace(at, zeros.size(), "/dev/zero");
      return text;
    };
    EXPECT_EQ(device.err, as_device(file.err));
    EXPECT_EQ(device.out, as_device(file.out));
  }
}

TEST_F(GuidedumpProgram, DevStdinArgumentReadsAPipedStandardInput) {
  const std::vector<std::uint8_t> bytes = snapshot_bytes({3});
  write("in", bytes);
  // The reference run also names /dev/stdin, so the two outputs can be compared including their
  // first line.
  const run_result from_file = run_program(k_program, {"/dev/stdin"}, stdin_from(dir_.file("in")));
  EXPECT_EQ(from_file.status, 0);
  EXPECT_EQ(from_file.err, "");

  // Standard input is an unnamed pipe, which the program opens again by name.
  int fds[2];
  // O_CLOEXEC keeps the started program from inheriting the write end. A copy left open there
  // would keep the pipe from ever reporting its end.
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // The path uses the test's own process id and not /proc/self, so it names this pipe whichever
  // process opens it. It works only while fds[0] stays open here.
  const std::string pipe_path =
      "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fds[0]);
  std::thread feeder([&] {
    write_all(fds[1], text_of(bytes));
    // Closing the write end is what gives the reader an end of file once the bytes are consumed.
    close(fds[1]);
  });
  const run_result from_pipe = run_program(k_program, {"/dev/stdin"}, stdin_from(pipe_path));
  // The snapshot is 808 + 624 + 3 * 444 = 2,764 bytes, which fits the pipe's default buffer, so
  // this join returns even if the program reads nothing. The read end is closed only afterwards,
  // so the feeder always has a reader and cannot be hit by SIGPIPE.
  feeder.join();
  close(fds[0]);
  EXPECT_EQ(from_pipe.status, 0);
  EXPECT_EQ(from_pipe.err, "");
  EXPECT_EQ(from_pipe.out, from_file.out);
  EXPECT_EQ(lines_of(from_pipe.out).front(), "/dev/stdin {");
}

TEST_F(GuidedumpProgram, FullStandardOutputIsAnErrorWithStatus1) {
  const std::string a = write("a.snap", snapshot_bytes({2}));
  // On Linux a write to /dev/full fails with ENOSPC, which gives a full disk without filling one.
  const run_result r = run_program(k_program, {a}, stdout_to("/dev/full"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "guidedump: error writing standard output: No space left on device\n");

  // Once the listing cannot be written the program stops: no further file
  // is opened, so the missing one is never reported.
  const std::string missing = dir_.file("missing");
  const run_result both = run_program(k_program, {a, missing, a}, stdout_to("/dev/full"));
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.err, "guidedump: error writing standard output: No space left on device\n");
}

// A file-size limit (ulimit -f) fails the write that passes it, with EFBIG,
// like a full disk: every form says so and ends with status 1, its output
// cut at the limit; a later file is never opened.
TEST_F(GuidedumpProgram, FileSizeLimitIsAWriteErrorWithStatus1) {
  const std::string a = write("a.snap", snapshot_bytes({2, 3}));
  const std::string missing = dir_.file("missing");
  const std::string out = dir_.file("out");
  const std::string error = "guidedump: error writing standard output: File too large\n";
  // Empty args with from_stdin set stands for the form without operands, where the snapshot
  // arrives on standard input.
  struct limit_case {
    std::vector<std::string> args;
    bool from_stdin;
  };
  const limit_case cases[] = {
      {{a}, false},
      {{}, true},
      {{"--json", a}, false},
      {{"--xmltv", a}, false},
      {{a, missing, a}, false},
  };
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("stdin") : c.args.front());
    run_options options = c.from_stdin ? stdin_from(a) : run_options{};
    // The reference run uses the same arguments and input before any limit is set. In the case
    // with the missing file it stops there, but by then the listing of a has supplied the bytes
    // compared below.
    const run_result whole = run_program(k_program, c.args, options);
    // If the full output fitted in 1,024 bytes, the limited run would not reach its limit and
    // would have no error to report.
    ASSERT_GT(whole.out.size(), 1024u);
    options.stdout_path = out;
    options.file_size_limit = 1024;
    const run_result r = run_program(k_program, c.args, options);
    EXPECT_EQ(r.status, 1);
    // By default the signal SIGXFSZ kills a process that writes past its file-size limit. Signal 0
    // shows that the program survived it and saw the failed write as EFBIG.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.err, error);
    // The write that crosses the limit is taken in part, so the file holds exactly the first 1,024
    // bytes, even if that cuts a line in half.
    EXPECT_EQ(read_file(out), whole.out.substr(0, 1024));
  }
}

TEST_F(GuidedumpProgram, StandardOutputCarriesOnlyTheListing) {
  std::vector<std::uint8_t> bytes = snapshot_bytes({1, 1});
  bytes[3] = 0x02;  // version 0x00030002
  // The snapshot is 2,944 bytes, and dropping 10 leaves the second show with 434 of its 444 bytes.
  // Shows are numbered from 0, so the message below names show 1.
  bytes.resize(bytes.size() - 10);
  const std::string a = write("a.snap", bytes);
  const run_result r = run_program(k_program, {a});
  // Both kinds of damage, an unexpected version and a cut record, go to standard error and leave
  // the status at 0.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(lines_of(r.err).size(), 2u) << r.err;
  EXPECT_EQ(r.err.rfind("Unexpected h->version == 0x00030001 guide:", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("\nError parsing orvane show 1\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("Unexpected"), std::string::npos);
  EXPECT_EQ(r.out.find("Error"), std::string::npos);
  EXPECT_EQ(block_fault(r.out), "");
}

// A header that claims 0xFFFFFFFF channels in a 900-byte file: the program
// reports the first missing channel at once and lists what the file holds.
TEST_F(GuidedumpProgram, ChannelCountBeyondTheFileEndsAtOnce) {
  std::vector<std::uint8_t> bytes = snapshot_bytes({});
  guide_header h = make_header(0xFFFFFFFF);
  const std::vector<std::uint8_t> header = bytes_of(h);
  std::copy(header.begin(), header.end(), bytes.begin());
  // After the 808 bytes of header and group data, 92 bytes remain, too few for one channel of 624,
  // so the very first channel already fails.
  bytes.resize(900, 0);
  write("liar.snap", bytes);
  const run_result r = run_program(k_program, {"liar.snap"}, in_directory(dir_.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Error parsing orvane channel 0\n");
  EXPECT_EQ(block_fault(r.out), "");
  // Both sections are opened and closed although nothing could be listed in them: the failure on
  // channels does not suppress the shows heading.
  EXPECT_NE(r.out.find("\n    Orvane Channels {\n    }\n    Orvane Shows {\n    }\n  }\n}\n"),
            std::string::npos)
      << r.out;
  // The bound catches output that grows with the claimed count instead of with what the file
  // holds.
  EXPECT_LT(r.out.size(), 4000u);
}

// The real program on cuts of a valid snapshot: every cut gives status 0,
// exactly one parse error (none for the whole file) and a listing whose
// blocks all close.
TEST_F(GuidedumpProgram, EveryBlockClosesAfterATruncation) {
  const std::vector<std::uint8_t> full = snapshot_bytes({1, 0, 1});
  // These are the ends of the records: header 32, group data 808, channels 1,432, 2,056 and 2,680,
  // first show 3,124, and the second show at the full 3,568 bytes. Changing the stored counts
  // above means changing this list.
  const std::size_t boundaries[] = {
      0, 32, 808, 808 + 624, 808 + 2 * 624, 808 + 3 * 624, 808 + 3 * 624 + 444, full.size()};
  std::vector<std::size_t> cuts;
  // Steps of 23 land inside records and fields. The last one is 3,565, so the uncut file is tried
  // only through the boundary list.
  for (std::size_t cut = 0; cut <= full.size(); cut += 23) cuts.push_back(cut);
  for (std::size_t b : boundaries) {
    // Each boundary is tried one byte short, exact and one byte over. The test for b > 0 matters
    // because 0 - 1 would wrap in the unsigned type. Repeated cuts are harmless.
    for (std::size_t cut = b > 0 ? b - 1 : 0; cut <= b + 1 && cut <= full.size(); ++cut)
      cuts.push_back(cut);
  }
  for (std::size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string path = write(
        "cut.snap",
        std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
    const run_result r = run_program(k_program, {path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.signal, 0);
    const std::vector<std::string> err = lines_of(r.err);
    if (cut == full.size()) {
      EXPECT_EQ(r.err, "");
    } else {
      // A cut exactly between records still gives one error, because the announced next record is
      // absent: at 808 bytes the header and group data are whole but the first channel is missing.
      // The size check also rules out follow-on errors after the first.
      ASSERT_EQ(err.size(), 1u) << r.err;
      EXPECT_EQ(err[0].rfind("Error parsing ", 0), 0u) << r.err;
    }
    // The file's own block is opened even for the empty file of cut 0.
    EXPECT_EQ(lines_of(r.out).front(), path + " {");
    EXPECT_EQ(block_fault(r.out), "");
  }
}

TEST_F(GuidedumpProgram, TimeZoneChangesOnlyTheDateColumns) {
  const std::string a = write("a.snap", snapshot_bytes({1}));
  const run_result utc = run_program(k_program, {a});
  // POSIX zone strings count hours west of Greenwich as positive, so JST-9 is nine hours ahead of
  // UTC, and the zone is defined without any zone database.
  const run_result tokyo = run_program(k_program, {a}, with_environment("TZ=JST-9"));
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
  // Without this count the test would pass if the program ignored TZ altogether, since equal lines
  // are skipped.
  EXPECT_GT(changed, 0);
  // The show's event time 1000000001 is 2001-09-09 01:46:41 UTC.
  EXPECT_NE(utc.out.find("2001-09-09 01:46:41\n"), std::string::npos);
  EXPECT_NE(tokyo.out.find("2001-09-09 10:46:41\n"), std::string::npos);
}

// ---- the whole listing of one small snapshot, written out line by line ----

// A snapshot that uses every line form: one theme rule whose own show is
// empty, and one show with a channel, a movie program in parts, and values
// that no table names.
std::vector<std::uint8_t> small_snapshot() {
  // The values here and the strings in small_snapshot_listing describe the same snapshot and have
  // to be changed together.
  snapshot_source source;
  source.header = make_header(1, 1);
  source.groups = make_group_data({{2, "News"}, {16, "Sports"}});

  guide_channel rule = make_guide_channel(2, 1, "Evening rule", show_record{},
                                          make_theme_record(0x05, 30, "news weather"));
  rule.quality = 1;
  // 2 to the power 32 needs the upper half of the 64-bit field, so a reader that kept 32 bits
  // would list 0 in place of 4294967296.
  rule.space_allocated = 0x100000000u;
  rule.keep = 3;
  // Bits 0 and 6, the two ends of the week, are listed as "Sun; Sat".
  rule.days_of_week = 0x41;
  rule.after_padding = 5;
  rule.before_padding = 10;
  // Bit 0 has a name and bit 3 has none, so the listing shows "Raw Mode" followed by the unnamed
  // remainder, "& 08".
  rule.flags = 0x09;
  // Bits 2 and 16 are the two categories defined in the group data, News and Sports. Bit 8 is
  // named by nothing and is listed as the remainder, 100.
  rule.category = 0x10104;
  rule.theme.kelmot_id = 7;
  source.channels.push_back(rule);

  channel_record channel = make_channel_record(1234, "KQED", "Public TV", "CA00001");
  channel.headend_channel.tuning = 9;
  channel.headend_channel.device = 64;
  channel.headend_channel.service_tier = 1;
  channel.guide_index = 2;
  program_texts texts;
  // This text has 11 characters and the description 7. Each takes one more byte in the record,
  // which gives the 12 and 8 in the expected record length of 60.
  texts.title = "Movie Night";
  texts.description = "A film.";
  program_record program =
      make_program_record(0x61, 1000000000, 1234, 90, texts, {1, 2}, {0x30, 35, 1999, 118});
  program.fixed_program_record.genre[0] = 5;
  // Index 3 is listed as "Genre 4", and the zero entries between are left out of the listing. No
  // table names 200, so it is listed as "Unrecognized item".
  program.fixed_program_record.genre[3] = 200;
  show_record show = make_show_record(channel, program);
  show.channel_id = 1000000000;
  show.show_id = 1000000060;
  show.input_source = 3;
  show.quality = 2;
  // The top bit is set to exercise the extra column: the value is listed as unsigned 2147483649
  // and then as 1, which is what remains without that bit.
  show.guaranteed = 0x80000001;
  show.flags = 0x06;
  show.ivs_status = 11;
  show.times_sent = 3;
  show.padding_before = 2;
  show.padding_after = 3;
  show.index_size = 4096;
  // Both 32-bit halves are nonzero, so dropping the upper one would show: the right value is
  // 4294967297.
  show.mpeg_size = 0x100000001u;
  // The rule's stored count is 1, and this is the one show that goes with it.
  source.shows.push_back(show);
  return build_snapshot(source);
}

std::string indent(int depth) { return std::string(static_cast<std::size_t>(2 * depth), ' '); }
std::string open_block(int depth, const std::string& name) { return indent(depth) + name + " {"; }
std::string close_block(int depth) { return indent(depth) + "}"; }
// A value line: the label in a column of 24, a tab, the value part.
std::string value(int depth, std::string label, const std::string& text) {
  // Short labels are padded, while one of 24 characters or more is kept whole, so resize can never
  // cut a label.
  if (label.size() < 24) label.resize(24, ' ');
  return indent(depth) + label + "\t" + text;
}

// The show embedded in a rule, all zero: no Channel or Program block.
std::vector<std::string> empty_show(int d) {
  // Numbers are laid out in fixed columns: hexadecimal right-aligned in 10 characters, so a 16-bit
  // 0x0000 gets 4 leading spaces and an 8-bit 0x00 gets 6, then decimal in 13. The 64-bit sizes
  // use 18 and 25.
  return {
      open_block(d, "Orvane Show"),
      value(d + 1, "Channel ID", "         0             1970-01-01 00:00:00"),
      value(d + 1, "Show ID", "         0             1970-01-01 00:00:00"),
      value(d + 1, "Input Source", "0 Raw RF"),
      value(d + 1, "Quality", "0 High"),
      value(d + 1, "Guaranteed", "0x00000000            0"),
      value(d + 1, "Flags", "0            "),
      value(d + 1, "IVS Status", "0 Local"),
      value(d + 1, "Remote Guide ID", "0x00000000            0"),
      value(d + 1, "Download ID", "0x00000000            0"),
      value(d + 1, "Times Sent", "0x00000000            0"),
      value(d + 1, "Seconds", "0x00000000            0"),
      value(d + 1, "GOP Count", "0x00000000            0"),
      value(d + 1, "GOP Highest Seen", "0x00000000            0"),
      value(d + 1, "GOP Last Seen", "0x00000000            0"),
      value(d + 1, "Checkpointed", "0x00000000            0"),
      value(d + 1, "Intact", "0x00000000            0"),
      value(d + 1, "Upgrade Flag", "0x00000000            0"),
      value(d + 1, "Instance", "0x00000000            0"),
      value(d + 1, "Unused1", "    0x0000            0"),
      value(d + 1, "Padding Before", "      0x00            0"),
      value(d + 1, "Padding After", "      0x00            0"),
      value(d + 1, "Index Size", "0x0000000000000000                        0"),
      value(d + 1, "MPEG Size", "0x0000000000000000                        0"),
      close_block(d),
  };
}

std::vector<std::string> small_snapshot_listing(const std::string& name) {
  // The offsets follow from the record sizes: channels begin at 32 + 776 = 808, and shows one
  // channel later, at 808 + 624 = 1,432.
  std::vector<std::string> lines = {
      open_block(0, name),
      open_block(1, "Orvane Guide Snapshot"),
      open_block(2, "Orvane Guide Header"),
      value(3, "Version", "0x00030001       196609"),
      value(3, "Struct Size", "0x00000020           32"),
      value(3, "Num Channels #1", "0x00000001            1"),
      value(3, "Num Channels #2", "0x00000001            1"),
      value(3, "Group Data Offset", "0x00000020           32"),
      value(3, "Channel Offset", "0x00000328          808"),
      value(3, "Show Offset", "0x00000598         1432"),
      value(3, "Flags", "1            AutoSkip defaults to on"),
      close_block(2),
      open_block(2, "Group Data"),
      value(3, "Struct Size", "0x00000308          776"),
      value(3, "Num Categories", "0x00000002            2"),
      value(3, "Category Index 0", "0x00000002            2"),
      value(3, "Category Index 1", "0x00000010           16"),
      value(3, "Category Name 0", "News"),
      value(3, "Category Name 1", "Sports"),
      close_block(2),
      open_block(2, "Orvane Channels"),
      open_block(3, "Guide Channel"),
      value(4, "Guide Channel Type", "2 Theme"),
      value(4, "quality", "1 Medium"),
      value(4, "space_allocated", "0x0000000100000000               4294967296"),
      value(4, "keep", "0x00000003            3"),
      value(4, "stored", "0x00000001            1"),
      value(4, "days_of_week", "41           Sun; Sat"),
      value(4, "after_padding", "      0x05            5"),
      value(4, "before_padding", "      0x0a           10"),
      value(4, "flags", "9            Raw Mode& 08"),
      // Bit 16 is the category "Sports", which shadows "Received".
      value(4, "category", "10104        News; Sports& 100"),
      value(4, "Channel ID", "         0             1970-01-01 00:00:00"),
      value(4, "unknown1", "         0             1970-01-01 00:00:00"),
      value(4, "unknown2", "0x00000000            0"),
      value(4, "unknown3", "0x00000000            0"),
      value(4, "unknown4", "0x00000000            0"),
      value(4, "unknown5", "0x00000000            0"),
      value(4, "unknown6", "0x00000000            0"),
      value(4, "unknown7", "0x00000000            0"),
      value(4, "seconds_reserved", "0x00000000            0"),
      value(4, "label", "Evening rule"),
  };
  // The rule's embedded show sits between its label and its theme, so the list is built in three
  // parts. Depth 4 is one level inside the Guide Channel block.
  const std::vector<std::string> embedded = empty_show(4);
  lines.insert(lines.end(), embedded.begin(), embedded.end());
  const std::vector<std::string> rest = {
      open_block(4, "Orvane Theme"),
      value(5, "Flags", "5            Actor search; Title search"),
      value(5, "Kelmot ID", "0x00000007            7"),
      value(5, "Minutes", "0x0000001e           30"),
      value(5, "Keywrods", "news weather"),
      close_block(4),
      close_block(3),
      close_block(2),
      open_block(2, "Orvane Shows"),
      open_block(3, "Orvane Show"),
      value(4, "Channel ID", "1000000000             2001-09-09 01:46:40"),
      value(4, "Show ID", "1000000060             2001-09-09 01:47:40"),
      value(4, "Input Source", "3 Tuner"),
      value(4, "Quality", "2 Standard"),
      value(4, "Guaranteed", "0x80000001   2147483649             1"),
      value(4, "Flags", "6            AutoSkip on; AutoSkip explicitely set"),
      open_block(4, "Channel"),
      value(5, "Struct Size", "0x00000050           80"),
      value(5, "Unknown1", "0x00000001            1"),
      value(5, "Is Valid", "0x00000001            1"),
      open_block(5, "Headend Channel"),
      value(6, "TMS ID", "0x000004d2         1234"),
      value(6, "Tuning", "    0x0009            9"),
      value(6, "Device", "64 Standard"),
      value(6, "Service Tier", "1 Basic"),
      value(6, "Name", "KQED"),
      value(6, "Description", "Public TV"),
      close_block(5),
      value(5, "Headend", "CA00001"),
      value(5, "Guide Index", "0x00000002            2"),
      close_block(4),
      open_block(4, "Program"),
      value(5, "Struct Size", "0x00000110          272"),
      value(5, "Unknown1", "0x00000001            1"),
      value(5, "Is Valid", "0x00000001            1"),
      value(5, "Tuning", "0x00000000            0"),
      open_block(5, "Program"),
      value(6, "Flags", "61           Closed Captioned; Movie; Parts"),
      value(6, "Event Time", "1000000000             2001-09-09 01:46:40"),
      value(6, "TMS ID", "0x000004d2         1234"),
      value(6, "Minutes", "    0x005a           90"),
      value(6, "Genre 1", "5 Animated"),
      value(6, "Genre 4", "200 Unrecognized item"),
      // 28 + 4 (parts) + 8 (movie) + 12 + 8 (texts) = 60.
      value(6, "Record Length", "    0x003c           60"),
      open_block(6, "Parts"),
      value(7, "Part Number", "    0x0001            1"),
      value(7, "Total Parts", "    0x0002            2"),
      close_block(6),
      open_block(6, "Movie"),
      value(7, "MPAA Rating", "30           PG; PG13"),
      value(7, "Stars Times Ten", "    0x0023           35"),
      value(7, "Year", "    0x07cf         1999"),
      value(7, "Runtime", "    0x0076          118"),
      close_block(6),
      value(6, "Title", "Movie Night"),
      value(6, "Description", "A film."),
      close_block(5),
      close_block(4),
      value(4, "IVS Status", "11 Unrecognized item"),
      value(4, "Remote Guide ID", "0x00000000            0"),
      value(4, "Download ID", "0x00000000            0"),
      value(4, "Times Sent", "0x00000003            3"),
      value(4, "Seconds", "0x00000000            0"),
      value(4, "GOP Count", "0x00000000            0"),
      value(4, "GOP Highest Seen", "0x00000000            0"),
      value(4, "GOP Last Seen", "0x00000000            0"),
      value(4, "Checkpointed", "0x00000000            0"),
      value(4, "Intact", "0x00000000            0"),
      value(4, "Upgrade Flag", "0x00000000            0"),
      value(4, "Instance", "0x00000000            0"),
      value(4, "Unused1", "    0x0000            0"),
      value(4, "Padding Before", "      0x02            2"),
      value(4, "Padding After", "      0x03            3"),
      value(4, "Index Size", "0x0000000000001000                     4096"),
      value(4, "MPEG Size", "0x0000000100000001               4294967297"),
      close_block(3),
      close_block(2),
      close_block(1),
      close_block(0),
  };
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

TEST_F(GuidedumpProgram, WholeListingOfASmallSnapshotLineForLine) {
  write("small.snap", small_snapshot());
  // Running inside the scratch directory lets the file be named without its path, so the first
  // expected line is fixed.
  const run_result r = run_program(k_program, {"small.snap"}, in_directory(dir_.path()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> expected = small_snapshot_listing("small.snap");
  const std::vector<std::string> actual = lines_of(r.out);
  for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    // Asserting both bounds stops at the first missing or extra line, so a length difference gives
    // one failure with a line number.
    ASSERT_LT(i, actual.size());
    ASSERT_LT(i, expected.size());
    EXPECT_EQ(actual[i], expected[i]);
  }
  // The line loop cannot tell whether the last line ended in a newline, because lines_of drops
  // that. Comparing the whole text does.
  EXPECT_EQ(r.out, joined(expected));
}

}  // namespace
