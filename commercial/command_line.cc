// command_line: option reading and the number conversion of -s, -e and -f.
#include "commercial/command_line.h"

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

namespace {

constexpr char k_option_string[] = "i:o:s:e:rhf:";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The value of c as a digit, or 36 when it is none.
unsigned digit_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10;
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10;
  return 36;
}

void stop(command_line& line, command_action action, const char* message) {
  line.action = action;
  line.message = message;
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
void read_options(command_line& line, int argc, char** argv) {
  optind = 0;  // glibc: start afresh, re-reading POSIXLY_CORRECT
  for (int option; (option = getopt(argc, argv, k_option_string)) != -1;) {
    switch (option) {
      case 'i':
        if (line.input.valid()) return stop(line, command_action::usage_error, "Can only specify input once");
        line.input = unique_fd(open(optarg, O_RDONLY | O_CLOEXEC));
        if (!line.input.valid()) return stop(line, command_action::fatal_error, "Couldn't open input file");
        break;
      case 'o':
        // Created now, emptied by the driver only once every check has
        // passed, so that a later error leaves an existing file as it was.
        if (line.output.valid()) return stop(line, command_action::usage_error, "Can only specify output once");
        line.output = unique_fd(open(optarg, O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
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
      default:
        // getopt has named the unknown letter or the missing argument.
        return stop(line, command_action::usage_error, "");
    }
  }
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);
}

}  // namespace

command_line parse_command_line(int argc, char** argv) {
  command_line line;
  read_options(line, argc, argv);
  return line;
}
