// pass_messages: the texts of the pass's errors, notes and warnings.
#include "commercial/core/pass_messages.h"

#include <cstring>

namespace commercial {

std::string error_message(std::string_view what) {
  return "*** ERROR: " + std::string(what) + "\n";
}

std::string foreign_file_error(std::string_view name, foreign_kind kind) {
  return error_message(std::string(name) + " is " + foreign_kind_name(kind) +
                       ", not an index file");
}

std::string pass_failure_error(const break_pass_result& result) {
  const char* what =
      result.failure == marking_failure::read ? "Couldn't read input" : "Couldn't write output";
  return error_message(std::string(what) + ": " + std::strerror(result.error));
}

std::string skipped_lines_note(std::string_view list_name, std::uint64_t n) {
  return "*** NOTE: " + std::string(list_name) + ": skipped " + std::to_string(n) +
         (n == 1 ? " line that is not a break" : " lines that are not breaks") +
         " (mute, scene marker or two fields)\n";
}

std::string backwards_note(std::string_view name, std::uint64_t record) {
  return "*** NOTE: " + std::string(name) + ": times go backwards at record " +
         std::to_string(record) + "; breaks are listed run by run\n";
}

std::string left_out_note(std::string_view name, std::uint64_t n) {
  return "*** NOTE: " + std::string(name) + ": left out " + std::to_string(n) +
         (n == 1 ? " break that ends" : " breaks that end") + " before the first record's time\n";
}

std::string fragment_warning(std::size_t bytes, std::string_view fate) {
  return "*** WARNING: input ends with a partial record of " + std::to_string(bytes) +
         (bytes == 1 ? " byte; " : " bytes; ") + std::string(fate) + "\n";
}

}  // namespace commercial
