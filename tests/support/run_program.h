#pragma once
// Runs a built program as a user would, for the black-box tests: its
// arguments, its standard input, its environment; captures standard output,
// standard error and the exit status.

#include <string>
#include <vector>

struct run_options {
  // Standard input: the bytes of stdin_data, or the file stdin_path when it
  // is not empty, or /dev/null when neither is given.
  std::string stdin_data;
  std::string stdin_path;
  bool use_stdin_data = false;
  // Extra environment entries "NAME=value"; TZ=UTC and LC_ALL=C are set
  // unless overridden here.
  std::vector<std::string> environment;
  // Entries removed from the environment, by name.
  std::vector<std::string> unset;
  // Standard output goes to this file instead of being captured, when set.
  std::string stdout_path;
  // Standard error goes to the same place as standard output (2>&1), so
  // that the two interleave as a user would see them; err stays empty.
  bool merge_stderr = false;
  // Working directory of the program, when set.
  std::string directory;
  // A limit on the program's address space in bytes (RLIMIT_AS), when not 0.
  unsigned long address_space_limit = 0;
  // A limit on the size of every file the program writes, in bytes
  // (RLIMIT_FSIZE, as `ulimit -f` sets it), when not 0. The program's
  // standard output and error, when they go to files, are bound by it too.
  unsigned long file_size_limit = 0;
  // Standard descriptors closed in the program, as "<&-", ">&-" and "2>&-"
  // leave them; what a closed one would have carried stays empty here.
  bool close_stdin = false;
  bool close_stdout = false;
  bool close_stderr = false;
  // When not 0, the program is ended by SIGALRM after this many seconds, so
  // that one that waits or loops for ever fails its test instead of
  // stalling the suite.
  unsigned time_limit = 0;
};

struct run_result {
  int status = -1;  // exit status 0 to 255, or -1 when the program died by a signal
  int signal = 0;   // the signal that ended it, if any
  std::string out;
  std::string err;
};

run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const run_options& options = {});

// Puts a command named as the built program (its base name) into folder,
// creating the folder: a script that starts the program as run_program
// does, under the build's emulator when there is one, so that a shell
// command line can run it by name. Returns the folder, for PATH.
std::string put_program_on_path(const std::string& program, const std::string& folder);

// A fresh, empty directory for one test, removed by the destructor.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
