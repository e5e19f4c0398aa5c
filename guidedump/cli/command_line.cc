#include "guidedump/cli/command_line.h"

#include <cstring>

namespace guidedump {

namespace {

// The form whose option arg is, or null.
const output_form_row* form_option_of(const char* arg) {
  if (std::strncmp(arg, "--", 2) != 0) return nullptr;
  for (const output_form_row& row : output_form_rows()) {
    if (row.has_option && row.word == arg + 2) return &row;
  }
  return nullptr;
}

}  // namespace

command_line read_command_line(int argc, char* const* argv) {
  command_line result;
  const output_form_row* chosen = nullptr;
  const output_form_row* conflicting = nullptr;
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
    const output_form_row* const option = form_option_of(arg);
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
    result.message = "--" + std::string(chosen->word) + " and --" + std::string(conflicting->word) +
                     " cannot be used together";
    return result;
  }
  if (chosen != nullptr) result.form = chosen->form;
  for (; i < argc; ++i) result.files.push_back(argv[i]);
  return result;
}

}  // namespace guidedump
