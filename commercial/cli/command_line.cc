// command_line: option reading and the number conversion of -s, -e and -f.
#include "commercial/cli/command_line.h"

#include <getopt.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace commercial {

namespace {

constexpr char k_option_string[] = "i:o:s:e:rhf:";

constexpr std::string_view k_edl_format = "edl-format";
constexpr std::string_view k_records = "records";

// Values of the options that have no letter.
enum : int {
  k_option_list = 256,
  k_option_edl,
  k_option_replace,
  k_option_dry_run,
  k_option_fps,
  k_option_help,
  k_option_version,
  k_option_records,
  k_option_edl_format,  // never returned by getopt: see the table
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
    // The value of --edl, so that --ed and --e stay as they were: getopt
    // takes a prefix of two options alike as the first. The index tells
    // them apart.
    {"edl-format", required_argument, nullptr, k_option_edl},
    {"replace", no_argument, nullptr, k_option_replace},
    {"dry-run", no_argument, nullptr, k_option_dry_run},
    {"fps", required_argument, nullptr, k_option_fps},
    {"help", no_argument, nullptr, k_option_help},
    {"version", no_argument, nullptr, k_option_version},
    {"records", optional_argument, nullptr, k_option_records},
    {nullptr, 0, nullptr, 0},
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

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

// The argument getopt just refused, for its diagnostic: a long option's
// whole argument ("--frobnicate=3"), or a letter of its own ("-x"). A long
// option's error leaves optopt at 0 or at the option's value, and that
// argument just behind optind; a letter's error leaves optopt at the
// letter.
std::string refused_argument(char** argv, int option_index) {
  const int value = optopt;
  const bool long_value =
      value == 0 || value >= k_option_list || std::strchr("iosefr", value) != nullptr;
  const char* before = option_index > 0 ? argv[option_index - 1] : "";
  if (long_value && std::strncmp(before, "--", 2) == 0) return before;
  // "--" would end the options: a '-' stands after a letter that is fine.
  if (value == '-') return "-r-";
  return std::string("-") + static_cast<char>(value);
}

// True when getopt_long has just read a long option: one it took (it gives
// its index), or one it refused, whose argument begins with "--".
bool read_long_option(int option, int index, char** argv) {
  if (index >= 0) return true;
  return (option == '?' || option == ':') && refused_argument(argv, optind).rfind("--", 0) == 0;
}

bool is_list(const file_option& file) { return file.kind == named_file::break_list; }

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

const std::string& command_line::input_name() const {
  static const std::string k_none;
  for (const file_option& file : files) {
    if (file.kind == named_file::input) return file.name;
  }
  return k_none;
}

namespace {

// Handles the options one at a time, in the order getopt returns them; the
// first error stops the handling, and the rest of the pass only looks for
// the options of their own, the long options and a bad --fps.
void read_options(command_line& line, int argc, char** argv) {
  bool stopped = false;
  bool rate_refused = false;  // a --fps anywhere, even after the stop, is bad
  auto stop_at = [&line, &stopped](command_action action, std::string message) {
    stop(line, action, std::move(message));
    stopped = true;
  };
  optind = 0;  // glibc: start afresh, re-reading POSIXLY_CORRECT
  int index = -1;
  for (int option;
       (option = getopt_long(argc, argv, k_option_string, k_long_options, &index)) != -1;
       index = -1) {
    if (option == k_option_edl && index >= 0 && k_long_options[index].name == k_edl_format) {
      option = k_option_edl_format;
    }
    if (option >= k_option_list && option != '?') line.own_options = true;
    if (read_long_option(option, index, argv)) line.long_options = true;
    if (option == k_option_dry_run) line.dry_run = true;
    if (option == k_option_fps && !parse_frame_rate(optarg)) rate_refused = true;
    if (stopped) continue;
    switch (option) {
      case 'i':
        if (line.names(named_file::input)) {
          stop_at(command_action::usage_error, "Can only specify input once");
          break;
        }
        line.files.push_back({named_file::input, optarg});
        break;
      case 'o':
        if (line.names(named_file::output)) {
          stop_at(command_action::usage_error, "Can only specify output once");
          break;
        }
        line.files.push_back({named_file::output, optarg});
        break;
      case 's': {
        if (line.start_given) {
          stop_at(command_action::usage_error, "Can only specify one start time");
          break;
        }
        const parsed_number number = parse_number(optarg);
        if (*number.end != '\0') {
          stop_at(command_action::usage_error, "Start time must be numeric");
          break;
        }
        line.start = number.value;
        line.start_given = true;
        break;
      }
      case 'e': {
        if (line.end_given) {
          stop_at(command_action::usage_error, "Can only specify one end time");
          break;
        }
        const parsed_number number = parse_number(optarg);
        if (*number.end != '\0') {
          stop_at(command_action::usage_error, "End time must be numeric");
          break;
        }
        line.end = number.value;
        line.end_given = true;
        break;
      }
      case 'r':
        if (!line.add) {
          stop_at(command_action::usage_error, "Only use -r once");
          break;
        }
        line.add = false;
        break;
      case 'f':
        line.mask = parse_number(optarg).value;
        break;
      case 'h':
        stop_at(command_action::help, "");
        break;
      case k_option_help:
        stop_at(command_action::long_help, "");
        break;
      case k_option_version:
        stop_at(command_action::version, "");
        break;
      case k_option_list:
        line.list = true;
        if (optarg == nullptr) {
          line.list_format = k_list_writers.front().format;
        } else if (!parse_list_writer(optarg, line.list_format)) {
          stop_at(command_action::usage_error, unknown_list_writer_error(optarg));
        }
        break;
      case k_option_records:
        line.records = true;
        if (optarg == nullptr) {
          line.records_summary = false;
        } else if (std::strcmp(optarg, "summary") == 0) {
          line.records_summary = true;
        } else {
          stop_at(command_action::usage_error,
                  "Unknown records form " + std::string(optarg) + " (only --records=summary)");
        }
        break;
      case k_option_edl:
        if (line.edl) {
          stop_at(command_action::usage_error, "Can only specify one break list");
          break;
        }
        line.edl = true;
        line.edl_from_standard_input = std::strcmp(optarg, "-") == 0;
        line.edl_name = line.edl_from_standard_input ? "(standard input)" : optarg;
        // A file is opened and read where it stands; standard input once
        // the options are read, when it is known that the index comes from
        // elsewhere.
        if (!line.edl_from_standard_input) line.files.push_back({named_file::break_list, optarg});
        break;
      case k_option_replace:
        line.replace = true;
        break;
      case k_option_dry_run:
        break;
      case k_option_fps: {
        if (line.list_options.rate) {
          stop_at(command_action::usage_error, "Can only specify one frame rate");
          break;
        }
        const std::optional<frame_rate> rate = parse_frame_rate(optarg);
        if (!rate) {
          stop_at(command_action::usage_error, k_frame_rate_error);
          break;
        }
        line.list_options.rate = rate;
        line.list_options.rate_text = optarg;
        break;
      }
      case k_option_edl_format:
        if (line.edl_format_given) {
          stop_at(command_action::usage_error, "Can only specify one break list format");
          break;
        }
        if (!parse_list_format(optarg, line.list_options.format)) {
          stop_at(command_action::usage_error, unknown_list_format_error(optarg));
          break;
        }
        line.edl_format_given = true;
        break;
      default:
        // getopt refused an option or found an argument missing; its
        // diagnostic is printed where this error stands.
        line.program = argv[0];
        line.refused = refused_argument(argv, optind);
        stop_at(command_action::usage_error, "");
        break;
    }
  }
  // A list that counts frames would be refused as lacking the rate that
  // the bad --fps failed to give: the --fps is reported, the list unread.
  if (rate_refused) std::erase_if(line.files, is_list);
  if (stopped) return;
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);
  if (line.edl_from_standard_input && !line.names(named_file::input) && line.operands.empty()) {
    stop(line, command_action::usage_error,
         "--edl - reads the list from standard input: name the index with -i or as the file");
  }
}

}  // namespace

command_line parse_command_line(int argc, char** argv) {
  command_line line;
  const int saved_opterr = opterr;
  opterr = 0;
  read_options(line, argc, argv);
  opterr = saved_opterr;
  return line;
}

void print_refused_option(const command_line& line) {
  if (line.refused.empty()) return;
  std::string program = line.program;
  std::string refused = line.refused;
  char* argv[] = {program.data(), refused.data(), nullptr};
  // An ambiguous prefix of --edl is reported as it was before --edl-format
  // existed: without it, unless the argument names --edl-format itself; and
  // one of --remove and --replace as it was before --records, without it.
  std::vector<option> options;
  const bool names_edl_format = refused.rfind("--edl-", 0) == 0;
  const bool names_records = refused.rfind("--rec", 0) == 0;
  for (const option& o : k_long_options) {
    if (o.name != nullptr && !names_edl_format && o.name == k_edl_format) continue;
    if (o.name != nullptr && !names_records && o.name == k_records) continue;
    options.push_back(o);
  }
  optind = 0;
  for (int option;
       (option = getopt_long(2, argv, k_option_string, options.data(), nullptr)) != -1;) {
    if (option == '?' || option == ':') break;
  }
}

const char* combination_error(const command_line& line) {
  if (line.records &&
      (line.start_given || line.end_given || !line.add || line.names(named_file::output) ||
       line.edl || line.replace || line.list || line.dry_run)) {
    return "--records changes nothing: it takes no -s, -e, -r, -o, --edl, --replace, --list or "
           "--dry-run";
  }
  if (line.list && (line.start_given || line.end_given || !line.add ||
                    line.names(named_file::output) || line.edl || line.replace || line.dry_run)) {
    return "--list changes nothing: it takes no -s, -e, -r, -o, --edl, --replace or --dry-run";
  }
  if (line.edl && (line.start_given || line.end_given)) {
    return "--edl takes the place of -s and -e: use one or the other";
  }
  if (line.replace && !line.edl) return "--replace needs --edl";
  // --records takes -f and --fps as --list does, and uses neither.
  if (line.list_options.rate && !line.edl && !line.list && !line.records)
    return "--fps needs --edl or --list";
  if (line.edl_format_given && !line.edl) return "--edl-format needs --edl";
  if (line.list && !line.list_options.rate) {
    const list_writer_row* writer = find_list_writer(line.list_format);
    if (writer != nullptr && writer->needs_fps) return writer->fps_error;
  }
  if (line.replace && !line.add) return "--replace clears and sets the marks: it takes no -r";
  // A break list, or a listing, takes the place of the window.
  if (!line.list && !line.edl && !line.records) {
    if (line.start_given != line.end_given) return "If you specify start or end, specify both";
    if (line.add && line.mask == 1 && !line.start_given && !line.end_given) {
      return "It doesn't make much sense to set the whole stream to commercial";
    }
  }
  return nullptr;
}

}  // namespace commercial
