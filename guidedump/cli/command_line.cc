#include "guidedump/cli/command_line.h"

#include <cstring>

namespace guidedump {

namespace {

struct form_option {
  const char* word;
  output_form form;
};
constexpr form_option k_form_options[] = {
    {"--json", output_form::json},
    {"--xmltv", output_form::xmltv},
    {"--check", output_form::check},
};

// The form option that arg is, or null.
const form_option* form_option_of(const char* arg) {
  for (const form_option& option : k_form_options) {
    if (std::strcmp(arg, option.word) == 0) return &option;
  }
  return nullptr;
}

}  // namespace

command_line read_command_line(int argc, char* const* argv) {
  command_line result;
  const form_option* chosen = nullptr;
  const form_option* conflicting = nullptr;
  int i = 1;
  for (; i < argc; ++i) {
    const char* const arg = argv[i];
    if (std::strcmp(arg, "--") == 0) {
      ++i;
      break;
    }
    if (std::strcmp(arg, "--help") == 0) {
      result.action = command_action::help;
      return result;
    }
    if (std::strcmp(arg, "--version") == 0) {
      result.action = command_action::version;
      return result;
    }
    const form_option* const option = form_option_of(arg);
    if (option == nullptr) break;  // the first file name
    if (chosen == nullptr || chosen->form == option->form) {
      chosen = option;
    } else if (conflicting == nullptr) {
      conflicting = option;
    }
  }
  // --help and --version win over a conflict that comes before them, so
  // the whole run of options is read before the conflict is reported.
  if (conflicting != nullptr) {
    result.action = command_action::usage_error;
    result.message =
        std::string(chosen->word) + " and " + conflicting->word + " cannot be used together";
    return result;
  }
  if (chosen != nullptr) result.form = chosen->form;
  for (; i < argc; ++i) result.files.push_back(argv[i]);
  return result;
}

}  // namespace guidedump
