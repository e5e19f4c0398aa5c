// named_files: opening -i and -o and reading --edl's list, in option order.
#include "commercial/cli/named_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "commercial/cli/break_list_file.h"

namespace commercial {

namespace {

// The folder a file name lies in: "." for a bare name.
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
}

// Whether opening name, which does not exist, with O_CREAT would create a
// file: 0 when its folder exists and may be written, after following a
// dangling symbolic link to the name it points at, as the open would;
// otherwise the error number the open would fail with.
int creation_error(std::string name) {
  // The kernel's own limit on the links one name may lead through.
  constexpr int k_most_links = 40;
  if (name.empty()) return ENOENT;
  for (int links = 0; name.back() != '/'; ++links) {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      return access(folder_of(name).c_str(), W_OK | X_OK) == 0 ? 0 : errno;
    }
    if (!S_ISLNK(st.st_mode)) return ENOENT;  // made since the open found nothing
    if (links == k_most_links) return ELOOP;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(name.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    if (length == 0 || static_cast<std::size_t>(length) == target.size()) return ENAMETOOLONG;
    target.resize(static_cast<std::size_t>(length));
    name = target.front() == '/' ? target : folder_of(name) + "/" + target;
  }
  // A name that ends in a slash is a folder, which an open never creates.
  return EISDIR;
}

// An -o checked without creating it: the descriptor, and whether it only
// stands in for the file, which the real run is still to open.
struct checked_output {
  orvane::unique_fd fd;
  bool stand_in = false;
  int error = 0;  // without a descriptor: what the real open would fail with
};

// The -o file checked, refused exactly when the real run's open would fail,
// and never waiting: an existing file opened for writing, which neither
// creates nor empties it; a FIFO that no one reads yet (the real run waits
// for a reader) held by an O_PATH descriptor, which opens no end of it; or,
// for a file that does not exist yet, /dev/null in its place when the open
// would create it. Nothing is written to a stand-in.
checked_output check_output_file(const char* name) {
  checked_output checked;
  checked.fd = orvane::unique_fd(open(name, O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (checked.fd.valid()) {
    // Writes to a FIFO with a reader wait for room, as the real run's do.
    const int flags = fcntl(checked.fd.get(), F_GETFL);
    if (flags >= 0) fcntl(checked.fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return checked;
  }
  checked.stand_in = true;
  checked.error = errno;
  if (checked.error == ENXIO) {
    struct stat st;
    if (stat(name, &st) == 0 && S_ISFIFO(st.st_mode))
      checked.fd = orvane::unique_fd(open(name, O_PATH | O_CLOEXEC));
  } else if (checked.error == ENOENT) {
    checked.error = creation_error(name);
    if (checked.error == 0) checked.fd = orvane::unique_fd(open("/dev/null", O_WRONLY | O_CLOEXEC));
  }
  if (!checked.fd.valid() && checked.error == 0) checked.error = errno;
  return checked;
}

// Reads and checks the whole break list of --edl from fd.
file_stop read_edl_list(const command_line& line, int fd, named_files& files) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    files.edl_file = {true, static_cast<std::uint64_t>(st.st_dev),
                      static_cast<std::uint64_t>(st.st_ino)};
  }
  const std::string& name = line.edl_name;
  break_list_reader reader(name, line.list_options);
  const int read = read_break_list(fd, reader, files.breaks);
  if (read < 0)
    return {command_action::fatal_error,
            "Couldn't read break list " + name + ": " + std::strerror(errno)};
  if (read > 0) return {command_action::fatal_error, reader.error()};
  return {};
}

// -o: without an option of its own, created now; with one, only checked
// now. Emptied by the driver only once every check has passed, so that a
// later error leaves an existing file as it was.
file_stop open_output_option(const command_line& line, const std::string& name,
                             named_files& files) {
  int error = 0;
  if (!line.own_options) {
    files.output = orvane::unique_fd(open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    error = errno;
  } else {
    checked_output checked = check_output_file(name.c_str());
    files.output = std::move(checked.fd);
    error = checked.error;
    if (checked.stand_in && !line.dry_run) files.output_to_create = name;
  }
  if (!files.output.valid())
    return {command_action::fatal_error,
            open_error(line, "Couldn't open output file", name, error)};
  return {};
}

// --edl LIST: read and checked before anything is emptied or written.
file_stop read_list_option(const command_line& line, const std::string& name, named_files& files) {
  const orvane::unique_fd file(open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    return {command_action::fatal_error,
            "Couldn't open break list " + line.edl_name + ": " + std::strerror(errno)};
  }
  return read_edl_list(line, file.get(), files);
}

}  // namespace

std::string open_error(const command_line& line, const char* message, const std::string& name,
                       int error) {
  if (!line.long_options) return message;
  return "Couldn't open " + name + ": " + std::strerror(error);
}

file_stop open_named_files(const command_line& line, named_files& files) {
  for (const file_option& file : line.files) {
    file_stop stop;
    switch (file.kind) {
      case named_file::input:
        files.input = orvane::unique_fd(open(file.name.c_str(), O_RDONLY | O_CLOEXEC));
        if (!files.input.valid()) {
          stop = {command_action::fatal_error,
                  open_error(line, "Couldn't open input file", file.name, errno)};
        }
        break;
      case named_file::output:
        stop = open_output_option(line, file.name, files);
        break;
      case named_file::break_list:
        stop = read_list_option(line, file.name, files);
        break;
    }
    if (stop.action != command_action::run) return stop;
  }
  return {};
}

file_stop read_standard_input_list(const command_line& line, int standard_input,
                                   named_files& files) {
  if (!line.edl_from_standard_input) return {};
  return read_edl_list(line, standard_input, files);
}

int open_output_file(named_files& files) {
  if (files.output_to_create.empty()) return 0;
  orvane::unique_fd file(
      open(files.output_to_create.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (!file.valid()) return -1;
  files.output = std::move(file);
  files.output_to_create.clear();
  return 0;
}

}  // namespace commercial
