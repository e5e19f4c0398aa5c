#include "guidedump/cli/command_line.h"

#include <cstring>
#include <string>
#include <string_view>

namespace guidedump {

namespace {

// A form's option: its row, and whether it is the row's variant.
struct form_option {
  const output_form_row* row = nullptr;
  bool variant = false;

  bool same(const form_option& other) const {
    return row->form == other.row->form && variant == other.variant;
  }
  std::string text() const {
    std::string option("--");
    option.append(row->word);
    if (variant) option.append("=").append(row->variant);
    return option;
  }
};

// The form option that arg is: "--WORD", or "--WORD=VARIANT"; none (a
// null row) when it is neither.
form_option form_option_of(const char* arg) {
  if (std::strncmp(arg, "--", 2) != 0) return {};
  const std::string_view word = arg + 2;
  for (const output_form_row& row : output_form_rows()) {
    if (!row.has_option || !word.starts_with(row.word)) continue;
    const std::string_view rest = word.substr(row.word.size());
    if (rest.empty()) return {&row, false};
    if (!row.variant.empty() && rest.size() == row.variant.size() + 1 && rest[0] == '=' &&
        rest.substr(1) == row.variant)
      return {&row, true};
  }
  return {};
}

}  // namespace

command_line read_command_line(int argc, char* const* argv) {
  command_line result;
  form_option chosen;
  form_option conflicting;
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
    const form_option option = form_option_of(arg);
    if (option.row == nullptr) break;  // the first file name
    if (chosen.row == nullptr || chosen.same(option)) {
      chosen = option;
    } else if (conflicting.row == nullptr) {
      conflicting = option;
    }
  }
  // --help and --version win over a conflict that comes before them, so
  // the whole run of options is read before the conflict is reported.
  if (conflicting.row != nullptr) {
    result.action = command_action::usage_error;
    result.message = chosen.text() + " and " + conflicting.text() + " cannot be used together";
    return result;
  }
  if (chosen.row != nullptr) {
    result.form = chosen.row->form;
    result.variant = chosen.variant;
  }
  for (; i < argc; ++i) result.files.push_back(argv[i]);
  return result;
}

}  // namespace guidedump
