// Argument vectors built from the bytes, run in process through the driver.
// Arguments are the bytes between NULs (at most 12, with "/" made "_" so
// that every name stays inside a scratch folder, the working directory
// while the driver runs);
// the first byte sets POSIXLY_CORRECT and picks standard input. The scratch
// folder holds an index file "a", a file "b" with a fragment, a folder "d",
// a break list "l" and a bad break list "m"; other names do not exist until
// -o creates them. The long options (--edl l, --list, --dry-run, ...) come
// from the seeds.
//
// Checked on every run: the status is 0 or 1; status 1 comes with an error
// (or the Try line that follows getopt's diagnostic), after nothing but notes;
// a usage error or a fatal error of the command line leaves every existing
// file as it was; a dry run leaves every file as it was and creates none;
// no descriptor is left open.
#include <fcntl.h>
#include <getopt.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commercial/cli/driver.h"
#include "commercial/testing/index_testing.h"
#include "commercial/testing/message_sink_testing.h"

using namespace commercial;

namespace {

std::string g_scratch;
// The scratch folder and the working directory libFuzzer was started in:
// the run goes into the one and comes back to the other, so that libFuzzer's
// own relative names (the program it starts for -fork and -jobs, corpora,
// artifacts) keep meaning what they meant.
int g_scratch_fd = -1;
int g_origin_fd = -1;

std::string scratch_file(const char* name) { return g_scratch + "/" + name; }

const std::string& file_a() {
  static const std::string bytes = make_record(0, 0) + make_record(0, 5000000000) +
                                   make_record(1, 6000000000) + make_record(0, 9000000000);
  return bytes;
}

const std::string& file_b() {
  static const std::string bytes = make_record(1, 0) + make_record(1, 1) + "frag";
  return bytes;
}

void write_whole(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    std::abort();
  close(fd);
}

const std::string& list_l() {
  static const std::string bytes = "## list\r\n4.5 6 3\n0:08 0:09.5 0\n1 2 1\n";
  return bytes;
}

const std::string& list_m() {
  static const std::string bytes = "4.5 6 3\n9 1 3\n";
  return bytes;
}

std::string read_whole(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<none>";
  char buffer[512];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  return bytes;
}

// A crash inside the driver happens in the scratch folder, where libFuzzer
// would write the crashing input under a relative name; its artifact flags
// are made absolute (and the default, the working directory, given) first.
std::vector<std::string> g_fuzzer_args;
std::vector<char*> g_fuzzer_argv;

void make_artifact_paths_absolute(int* argc, char*** argv) {
  const std::string origin = std::filesystem::current_path().string() + "/";
  bool prefix_given = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    for (const std::string flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      if (arg.rfind(flag, 0) != 0) continue;
      prefix_given = prefix_given || flag == "-artifact_prefix=";
      if (arg.size() > flag.size() && arg[flag.size()] != '/') arg.insert(flag.size(), origin);
    }
    g_fuzzer_args.push_back(arg);
  }
  if (!prefix_given) g_fuzzer_args.push_back("-artifact_prefix=" + origin);
  for (std::string& arg : g_fuzzer_args) g_fuzzer_argv.push_back(arg.data());
  g_fuzzer_argv.push_back(nullptr);
  *argc = static_cast<int>(g_fuzzer_args.size());
  *argv = g_fuzzer_argv.data();
}

// The messages of a run from its first one that is not a note.
std::string after_notes(const std::string& text) {
  std::size_t at = 0;
  while (text.compare(at, 10, "*** NOTE: ") == 0) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return "";
    at = end + 1;
  }
  return text.substr(at);
}

// Puts the scratch folder back as it was: a, b, d, l and m, nothing else.
void reset_scratch() {
  for (const auto& entry : std::filesystem::directory_iterator(g_scratch)) {
    const std::string name = entry.path().filename().string();
    if (name != "d") std::filesystem::remove_all(entry.path());
  }
  write_whole(scratch_file("a"), file_a());
  write_whole(scratch_file("b"), file_b());
  write_whole(scratch_file("l"), list_l());
  write_whole(scratch_file("m"), list_m());
}

// The names in the scratch folder.
std::size_t scratch_entries() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(g_scratch)) ++count;
  return count;
}

// The lowest free descriptor: the same before and after a run when the run
// closed everything it opened.
int lowest_free_fd() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  close(fd);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  make_artifact_paths_absolute(argc, argv);
  std::string pattern =
      (std::filesystem::temp_directory_path() / "fuzz-commercial-cli-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  g_scratch = pattern;
  std::filesystem::create_directory(scratch_file("d"));
  g_scratch_fd = open(g_scratch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  g_origin_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g_scratch_fd < 0 || g_origin_fd < 0) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_scratch, ignored);
  });
  opterr = 0;  // getopt's own diagnostics would only fill the fuzzer's log
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 512) return 0;
  reset_scratch();
  const std::uint8_t mode = data[0];
  if ((mode & 1) != 0) {
    setenv("POSIXLY_CORRECT", "1", 1);
  } else {
    unsetenv("POSIXLY_CORRECT");
  }
  std::vector<std::string> args = {"commercial"};
  std::string current;
  for (std::size_t i = 1; i < size && args.size() < 13; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += data[i] == '/' ? '_' : static_cast<char>(data[i]);
    }
  }
  if (args.size() < 13 && !current.empty()) args.push_back(current);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const int free_before = lowest_free_fd();
  // Standard input: file a, file b, or an empty stream; standard output and
  // the messages go to memory.
  const int input = (mode & 6) == 2   ? open(scratch_file("a").c_str(), O_RDONLY | O_CLOEXEC)
                    : (mode & 6) == 4 ? open(scratch_file("b").c_str(), O_RDONLY | O_CLOEXEC)
                                      : memfd_create("stdin", MFD_CLOEXEC);
  const int output = memfd_create("stdout", MFD_CLOEXEC);
  const int output_copy = dup(output);  // the driver closes the output it wrote
  if (input < 0 || output < 0 || output_copy < 0) std::abort();

  collecting_sink messages;
  driver_streams streams;
  streams.input = input;
  streams.output = output;
  streams.messages = &messages;
  if (fchdir(g_scratch_fd) != 0) std::abort();
  const int status = run_commercial(static_cast<int>(args.size()), argv.data(), streams);
  if (fchdir(g_origin_fd) != 0) std::abort();
  const std::string text = messages.text();
  std::string out_text;
  {
    char buffer[512];
    lseek(output_copy, 0, SEEK_SET);
    for (ssize_t got; (got = read(output_copy, buffer, sizeof buffer)) > 0;)
      out_text.append(buffer, static_cast<std::size_t>(got));
    close(output_copy);
  }
  close(input);
  if (fcntl(output, F_GETFD) != -1) close(output);  // left open when the pass did not run

  if (status != 0 && status != 1) std::abort();
  // A note about the break list comes before any error of the run.
  const std::string error = after_notes(text);
  // With getopt's diagnostic off, an option refused on a command line with
  // a long option leaves the line that follows the diagnostic alone.
  if (status == 1 && error.rfind("*** ERROR: ", 0) != 0 && error != k_try_help_text) std::abort();
  if (status == 0 && text.find("*** ERROR") != std::string::npos) std::abort();
  // Nothing but a run of the pass may change a file.
  const bool pass_ran = status == 0 || error.rfind("*** ERROR: Couldn't read input", 0) == 0 ||
                        error.rfind("*** ERROR: Couldn't write output", 0) == 0;
  const std::string a = scratch_file("a");
  const std::string b = scratch_file("b");
  if (!pass_ran && (read_whole(a) != file_a() || read_whole(b) != file_b())) std::abort();
  // A dry run ends its report with this line; no index here ends so.
  const std::string dry_end = " would change\n";
  const bool dry_run =
      status == 0 && out_text.size() >= dry_end.size() &&
      out_text.compare(out_text.size() - dry_end.size(), dry_end.size(), dry_end) == 0;
  if (dry_run && (read_whole(a) != file_a() || read_whole(b) != file_b() || scratch_entries() != 5))
    std::abort();
  if (read_whole(scratch_file("l")) != list_l() || read_whole(scratch_file("m")) != list_m()) {
    // Only a run that names a list as its output or its index may change it.
    if (!pass_ran) std::abort();
  }
  if (lowest_free_fd() != free_before) std::abort();
  return 0;
}
