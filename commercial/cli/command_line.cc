// command_line: option reading and the number conversion of -s, -e and -f.
#include "commercial/cli/command_line.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "commercial/cli/break_list_file.h"

namespace commercial {

namespace {

constexpr char k_option_string[] = "i:o:s:e:rhf:";

// Values of the options that have no letter.
enum : int {
  k_option_list = 256,
  k_option_edl,
  k_option_replace,
  k_option_dry_run,
  k_option_help,
  k_option_version,
};

// The long options: synonyms of the letters, then the options of their own.
constexpr option k_long_options[] = {
    {"input", required_argument, nullptr, 'i'},
    {"output", required_argument, nullptr, 'o'},
    {"start", required_argument, nullptr, 's'},
    {"end", required_argument, nullptr, 'e'},
    {"remove", no_argument, nullptr, 'r'},
    {"mask", required_argument, nullptr, 'f'},
    {"list", optional_argument, nullptr, k_option_list},
    {"edl", required_argument, nullptr, k_option_edl},
    {"replace", no_argument, nullptr, k_option_replace},
    {"dry-run", no_argument, nullptr, k_option_dry_run},
    {"help", no_argument, nullptr, k_option_help},
    {"version", no_argument, nullptr, k_option_version},
    {nullptr, 0, nullptr, 0},
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The value of c as a digit, or 36 when it is none.
unsigned digit_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10;
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10;
  return 36;
}

void stop(command_line& line, command_action action, std::string message) {
  line.action = action;
  line.message = std::move(message);
}

// Which of the options that have no letter are among the options, wherever
// they stand: they decide how an -o met before them is opened. A silent
// first reading over a copy of the argument vector, so the real one
// permutes it as before.
struct own_options {
  bool any = false;      // --list, --edl, --replace, --dry-run, --help, --version
  bool dry_run = false;  // --dry-run
};

own_options scan_own_options(int argc, char** argv) {
  std::vector<char*> copy(argv, argv + argc);
  copy.push_back(nullptr);
  const int saved_opterr = opterr;
  opterr = 0;
  optind = 0;
  own_options found;
  for (int option; (option = getopt_long(argc, copy.data(), k_option_string, k_long_options, nullptr)) != -1;) {
    if (option >= k_option_list) found.any = true;
    if (option == k_option_dry_run) found.dry_run = true;
  }
  opterr = saved_opterr;
  return found;
}

// The folder a file name lies in: "." for a bare name.
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
}

// True when opening name, which does not exist, with O_CREAT would create
// a file: its folder exists and may be written, after following a dangling
// symbolic link to the name it points at, as the open would.
bool could_create(std::string name) {
  // The kernel's own limit on the links one name may lead through.
  constexpr int k_most_links = 40;
  for (int links = 0; !name.empty() && name.back() != '/'; ++links) {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0) return errno == ENOENT && access(folder_of(name).c_str(), W_OK | X_OK) == 0;
    if (!S_ISLNK(st.st_mode) || links == k_most_links) return false;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(name.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return false;
    target.resize(static_cast<std::size_t>(length));
    name = target.front() == '/' ? target : folder_of(name) + "/" + target;
  }
  return false;
}

// An -o checked without creating it: the descriptor, and whether it only
// stands in for the file, which the real run is still to open.
struct checked_output {
  orvane::unique_fd fd;
  bool stand_in = false;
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
  if (errno == ENXIO) {
    struct stat st;
    if (stat(name, &st) == 0 && S_ISFIFO(st.st_mode)) checked.fd = orvane::unique_fd(open(name, O_PATH | O_CLOEXEC));
  } else if (errno == ENOENT && could_create(name)) {
    checked.fd = orvane::unique_fd(open("/dev/null", O_WRONLY | O_CLOEXEC));
  }
  return checked;
}

// Reads and checks the whole break list of --edl from fd. Returns false
// after stopping the reading.
bool read_edl_list(command_line& line, int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    line.edl_file = {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }
  const std::string& name = line.edl_name;
  break_list_reader reader(name);
  const int read = read_break_list(fd, reader, line.breaks);
  if (read < 0) {
    stop(line, command_action::fatal_error, "Couldn't read break list " + name + ": " + std::strerror(errno));
    return false;
  }
  if (read > 0) {
    stop(line, command_action::fatal_error, reader.error());
    return false;
  }
  return true;
}

// --edl LIST: a file is read and checked now, before anything is emptied or
// written; standard input ("-") once the options are read, when it is
// known that the index comes from elsewhere. Returns false after stopping
// the reading.
bool read_edl_option(command_line& line, const char* argument) {
  if (line.edl) {
    stop(line, command_action::usage_error, "Can only specify one break list");
    return false;
  }
  line.edl = true;
  line.edl_from_standard_input = std::strcmp(argument, "-") == 0;
  line.edl_name = line.edl_from_standard_input ? "(standard input)" : argument;
  if (line.edl_from_standard_input) return true;
  const orvane::unique_fd file(open(argument, O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    stop(line, command_action::fatal_error, "Couldn't open break list " + line.edl_name + ": " + std::strerror(errno));
    return false;
  }
  return read_edl_list(line, file.get());
}

}  // namespace

parsed_number parse_number(const char* text) {
  const char* p = text;
  while (is_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  unsigned base = 10;
  if (*p == '0') {
    // "0x" counts as the hex prefix only when a hex digit follows it.
    if ((p[1] == 'x' || p[1] == 'X') && digit_value(p[2]) < 16) {
      base = 16;
      p += 2;
    } else {
      base = 8;
    }
  }
  const char* digits = p;
  std::uint64_t value = 0;
  bool too_large = false;
  for (unsigned d; (d = digit_value(*p)) < base; ++p) {
    if (too_large) continue;
    value = value * base + d;
    too_large = value > 0xFFFFFFFFu;
  }
  if (p == digits) return {0, text};
  if (too_large) return {0xFFFFFFFFu, p};
  const auto magnitude = static_cast<std::uint32_t>(value);
  return {negative ? 0u - magnitude : magnitude, p};
}

namespace {

// Handles the options one at a time, in the order getopt returns them; each
// check is made when its option is met. The first error stops the reading.
void read_options(command_line& line, int argc, char** argv, int standard_input) {
  const own_options own = scan_own_options(argc, argv);
  line.dry_run = own.dry_run;
  optind = 0;  // glibc: start afresh, re-reading POSIXLY_CORRECT
  for (int option; (option = getopt_long(argc, argv, k_option_string, k_long_options, nullptr)) != -1;) {
    switch (option) {
      case 'i':
        if (line.input.valid()) return stop(line, command_action::usage_error, "Can only specify input once");
        line.input = orvane::unique_fd(open(optarg, O_RDONLY | O_CLOEXEC));
        if (!line.input.valid()) return stop(line, command_action::fatal_error, "Couldn't open input file");
        line.input_name = optarg;
        break;
      case 'o':
        // Emptied by the driver only once every check has passed, so that a
        // later error leaves an existing file as it was. Without the options
        // of their own, created now; with them, only checked now, and
        // created by open_output_file once every check has passed.
        if (line.output.valid()) return stop(line, command_action::usage_error, "Can only specify output once");
        if (!own.any) {
          line.output = orvane::unique_fd(open(optarg, O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
        } else {
          checked_output checked = check_output_file(optarg);
          line.output = std::move(checked.fd);
          if (checked.stand_in && !line.dry_run) line.output_to_create = optarg;
        }
        if (!line.output.valid()) return stop(line, command_action::fatal_error, "Couldn't open output file");
        break;
      case 's': {
        if (line.start_given) return stop(line, command_action::usage_error, "Can only specify one start time");
        const parsed_number number = parse_number(optarg);
        if (*number.end != '\0') return stop(line, command_action::usage_error, "Start time must be numeric");
        line.start = number.value;
        line.start_given = true;
        break;
      }
      case 'e': {
        if (line.end_given) return stop(line, command_action::usage_error, "Can only specify one end time");
        const parsed_number number = parse_number(optarg);
        if (*number.end != '\0') return stop(line, command_action::usage_error, "End time must be numeric");
        line.end = number.value;
        line.end_given = true;
        break;
      }
      case 'r':
        if (!line.add) return stop(line, command_action::usage_error, "Only use -r once");
        line.add = false;
        break;
      case 'f':
        line.mask = parse_number(optarg).value;
        break;
      case 'h':
        line.action = command_action::help;
        return;
      case k_option_help:
        line.action = command_action::long_help;
        return;
      case k_option_version:
        line.action = command_action::version;
        return;
      case k_option_list:
        line.list = true;
        if (optarg == nullptr || std::strcmp(optarg, "edl") == 0) {
          line.list_format = listing_format::edl;
        } else if (std::strcmp(optarg, "ffmetadata") == 0) {
          line.list_format = listing_format::ffmetadata;
        } else {
          return stop(line, command_action::usage_error,
                      std::string("Unknown list format ") + optarg + " (edl or ffmetadata)");
        }
        break;
      case k_option_edl:
        if (!read_edl_option(line, optarg)) return;
        break;
      case k_option_replace:
        line.replace = true;
        break;
      case k_option_dry_run:
        break;  // found before the reading began
      default:
        // getopt has named the unknown option or the missing argument.
        return stop(line, command_action::usage_error, "");
    }
  }
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);
  if (line.edl_from_standard_input) {
    if (!line.input.valid() && line.operands.empty()) {
      return stop(line, command_action::usage_error,
                  "--edl - reads the list from standard input: name the index with -i or as the file");
    }
    read_edl_list(line, standard_input);
  }
}

}  // namespace

int open_output_file(command_line& line) {
  if (line.output_to_create.empty()) return 0;
  orvane::unique_fd file(open(line.output_to_create.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (!file.valid()) return -1;
  line.output = std::move(file);
  line.output_to_create.clear();
  return 0;
}

command_line parse_command_line(int argc, char** argv, int standard_input) {
  command_line line;
  read_options(line, argc, argv, standard_input);
  return line;
}

}  // namespace commercial
