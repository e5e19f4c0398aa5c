// guidedump --map run as a user runs it: how far it reads each kind of
// input, and that its messages and status are the listing's.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/guidedump/guidedump_testing.h"
#include "tests/support/run_program.h"

namespace {

const std::string k_program = GUIDEDUMP_PATH;
const std::string k_sample = SAMPLE_PATH;

class GuidedumpMap : public scratch_test {};

run_options with_stdin(const std::string& bytes) {
  run_options options;
  options.stdin_data = bytes;
  options.use_stdin_data = true;
  return options;
}

// --map reads a regular file and a pipe to their ends, whichever way they
// come, and a device only as far as its snapshot announces; every mode
// gives the same map of a whole snapshot.
TEST_F(GuidedumpMap, MapReadsFilesAndPipesToTheirEndAndADeviceAsFarAsItsSnapshot) {
  std::string bytes = read_file(k_sample);
  bytes += std::string(100, '\x7f');
  const std::string padded =
      write("padded.snapshot", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const run_result file = run_program(k_program, {"--map", padded});
  ASSERT_EQ(file.status, 0);
  EXPECT_EQ(file.err, "");
  const std::string tail = "0x0000190c\t100\t(unclaimed)\t7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f 100\n";
  EXPECT_TRUE(file.out.ends_with(std::string("\tshows[6].mpeg_size\t\"247500000\"\n") + tail))
      << file.out.substr(file.out.size() - 300);
  const std::string as_stdin = std::string("# stdin") + file.out.substr(file.out.find('\n'));
  run_options from_file;
  from_file.stdin_path = padded;
  EXPECT_EQ(run_program(k_program, {"--map"}, from_file).out, as_stdin);
  run_options from_pipe;
  from_pipe.stdin_data = bytes;
  from_pipe.use_stdin_data = true;
  EXPECT_EQ(run_program(k_program, {"--map"}, from_pipe).out, as_stdin);
  EXPECT_EQ(run_program(k_program, {"--map", "/dev/stdin"}, from_pipe).out,
            std::string("# /dev/stdin") + file.out.substr(file.out.find('\n')));

  run_options limited;
  limited.time_limit = 20;
  const run_result device = run_program(k_program, {"--map", "/dev/zero"}, limited);
  EXPECT_EQ(device.status, 0);
  // Zeros announce no channel; their offsets fail the position checks.
  EXPECT_TRUE(device.out.ends_with(
      "0x00000124\t4\tgroup_data.category_name_offset[31]\t0\n"
      "0x00000128\t512\tgroup_data.category_names_pool\t\"\"\n"
      "0x00000328\t0\t!\tUnexpected p == start + ss->guide_header.channel_offset guide:327\n"
      "0x00000328\t0\t!\tUnexpected p == start + ss->guide_header.show_offset guide:344\n"))
      << device.out.substr(device.out.size() > 300 ? device.out.size() - 300 : 0);
}

// The messages and the status of --map are the listing's; the map holds
// them too, each before its record.
TEST_F(GuidedumpMap, MapReportsWhatTheListingReports) {
  std::string bytes = read_file(k_sample);
  bytes[3] = 2;                      // the version
  bytes.resize(bytes.size() - 300);  // the last show cut short
  const std::string damaged =
      write("damaged.snapshot", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  for (const run_options& options : {run_options{}, with_stdin(bytes)}) {
    const std::vector<std::string> files =
        options.use_stdin_data ? std::vector<std::string>{} : std::vector<std::string>{damaged};
    std::vector<std::string> map_args = {"--map"};
    map_args.insert(map_args.end(), files.begin(), files.end());
    const run_result listing = run_program(k_program, files, options);
    const run_result map = run_program(k_program, map_args, options);
    EXPECT_EQ(map.status, listing.status);
    EXPECT_EQ(map.err, listing.err);
    std::size_t at = 0;
    for (std::size_t end = listing.err.find('\n'); end != std::string::npos;
         at = end + 1, end = listing.err.find('\n', at)) {
      const std::string line = listing.err.substr(at, end - at);
      EXPECT_NE(map.out.find(std::string("\t0\t!\t").append(line).append("\n")), std::string::npos)
          << line;
    }
  }
}

// Each input is mapped after its "# NAME" line; a file that cannot be
// opened ends the run as in every form; --map goes with no other form.
TEST_F(GuidedumpMap, MapOfSeveralInputsAndItsUsageErrors) {
  const std::string bytes = read_file(k_sample);
  const std::string a = write("a.snapshot", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const std::string one = run_program(k_program, {"--map", a}).out;
  const run_result two = run_program(k_program, {"--map=paths", a, a, dir_.file("missing"), a});
  EXPECT_EQ(two.status, 255);
  EXPECT_EQ(two.err, "Couldn't open " + dir_.file("missing") + "\n");
  const std::string paths = run_program(k_program, {"--map=paths", a}).out;
  EXPECT_EQ(two.out, paths + paths);
  EXPECT_EQ(paths.substr(0, paths.find('\n')), one.substr(0, one.find('\n')));
  for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--map", "--json", a}, "--map and --json cannot be used together"},
           {{"--check", "--map=paths", a}, "--check and --map=paths cannot be used together"},
           {{"--map=paths", "--map", a}, "--map=paths and --map cannot be used together"}}) {
    SCOPED_TRACE(message);
    const run_result r = run_program(k_program, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "guidedump: " + message + "\nTry 'guidedump --help'.\n");
  }
}

}  // namespace
