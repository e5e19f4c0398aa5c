/*
 * Starts a program in a child process with its standard streams tied to files, waits for it, and
 * returns what it wrote and how it ended. Paths, argv and environment are built before the fork;
 * the child then applies redirections and limits and replaces itself, and a failed open, chdir,
 * limit or exec ends it with status 127. The capture files live in a temp_dir that goes away when
 * run_program returns, so the result carries their contents.
 */
#include "tests/support/run_program.h"

#include "tests/support/emulator.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace {

// Later sources win: the two defaults, then the inherited entries, then options.environment, then
// options.unset. With "TZ=CET" in environment the default TZ=UTC is dropped and replaced; with TZ
// in unset as well, the program gets no TZ at all.
std::vector<std::string> build_environment(const run_options& options) {
  std::vector<std::string> env = {"TZ=UTC", "LC_ALL=C"};
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  auto drop = [&](const std::string& name) {
    std::erase_if(env, [&](const std::string& e) { return name_of(e) == name; });
  };
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = name_of(entry);
    // An inherited TZ or LC_ALL would stand as a duplicate beside the default, and POSIXLY_CORRECT
    // changes how getopt treats options after operands.
    if (name == "TZ" || name == "LC_ALL" || name == "POSIXLY_CORRECT") continue;
    env.push_back(entry);
  }
  for (const auto& entry : options.environment) {
    drop(name_of(entry));
    env.push_back(entry);
  }
  for (const auto& name : options.unset) drop(name);
  return env;
}

}  // namespace

namespace {

// A word for sh, in single quotes.
std::string shell_quoted(const std::string& word) {
  std::string quoted(1, '\'');
  for (const char c : word) {
    if (c == '\'') {
      // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
      // quote added and the string reopened: it's becomes 'it'\''s'.
      quoted.append("'\\''");
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('\'');
  return quoted;
}

}  // namespace

std::string put_program_on_path(const std::string& program, const std::string& folder) {
  // An existing folder is accepted, so several programs can be put into one; its parent must exist
  // already.
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
    throw std::runtime_error("mkdir failed: " + folder);
  std::string script = "#!/bin/sh\nexec";
  for (const std::string& word : k_program_emulator) script.append(" ").append(shell_quoted(word));
  script.append(" ").append(shell_quoted(program)).append(" \"$@\"\n");
  // For a name without a slash, npos + 1 wraps to 0 and the whole name is kept.
  const std::string path = folder + "/" + program.substr(program.rfind('/') + 1);
  write_file(path, script);
  if (chmod(path.c_str(), 0755) != 0) throw std::runtime_error("chmod failed: " + path);
  return folder;
}

run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const run_options& options) {
  temp_dir scratch;
  const std::string in_path = options.use_stdin_data        ? scratch.file("stdin")
                              : !options.stdin_path.empty() ? options.stdin_path
                                                            : std::string("/dev/null");
  if (options.use_stdin_data) write_file(in_path, options.stdin_data);
  const std::string out_path =
      options.stdout_path.empty() ? scratch.file("stdout") : options.stdout_path;
  const std::string err_path = scratch.file("stderr");

  // The emulator's words, then the program's own argv: a program of a cross
  // build still sees its own name as argv[0] under the emulator.
  std::vector<std::string> argv_text = k_program_emulator;
  argv_text.push_back(program);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers reach into the strings of argv_text, which must therefore stay unchanged until
  // the exec.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  char** const emulated_argv = argv.data();
  // Both argument lists share one array: with an emulator of two words, the native list starts at
  // index 2, where program stands.
  char** const native_argv = argv.data() + k_program_emulator.size();
  std::vector<std::string> env_text = build_environment(options);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit rather than exit, so that the child does not run the exit handlers it inherited from
    // the test process.
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    // Sharing the open file description of out gives both streams one file offset; a second open
    // of the same file would let them overwrite each other.
    dup2(options.merge_stderr ? out : err, 2);
    // The program starts with standard input, output and error only, as from
    // a shell: no descriptor of the test process (nor in, out, err) reaches it.
    if (close_range(3, ~0U, 0) != 0) {
      // Taken when close_range fails, as on a kernel without it; close on a number that is not
      // open merely returns an error.
      for (long fd = 3, end = sysconf(_SC_OPEN_MAX); fd < end; ++fd) close(static_cast<int>(fd));
    }
    // These closes follow the opens, because open takes the lowest free number and would fill the
    // gap again.
    if (options.close_stdin) close(0);
    if (options.close_stdout) close(1);
    if (options.close_stderr) close(2);
    if (options.time_limit != 0) alarm(options.time_limit);  // the timer outlives execve
    // The redirection files are already open, so their relative paths start from the test's
    // directory, while a relative program path starts from the new one.
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(127);
    if (options.address_space_limit != 0) {
      // The soft and hard limits are equal, so an unprivileged program cannot raise its limit
      // again.
      const rlimit limit{options.address_space_limit, options.address_space_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    if (options.file_size_limit != 0) {
      const rlimit limit{options.file_size_limit, options.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    execve(program.c_str(), native_argv, envp.data());
    // A program that this machine cannot execute (one of a cross build, with
    // no binfmt_misc handler for it) runs under the build's emulator; the
    // machine's own programs, such as /bin/sh, run as they are.
    if (errno == ENOEXEC && !k_program_emulator.empty()) {
      // The emulator is searched for on the PATH of the test process, not on the one in envp.
      execvpe(emulated_argv[0], emulated_argv, envp.data());
    }
    _exit(127);
  }
  int wstatus = 0;
  // A signal handled by the test process can interrupt the wait, which then starts again.
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  run_result result;
  if (WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    result.signal = WTERMSIG(wstatus);
  }
  if (options.stdout_path.empty()) result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

temp_dir::temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

temp_dir::~temp_dir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path) {
  // A file that cannot be opened reads as an empty string, without an error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}
