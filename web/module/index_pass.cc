// index_pass: the break pass over an index file of the module's file system.
#include "web/module/index_pass.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "commercial/cli/index_stream.h"
#include "commercial/core/break_list.h"
#include "commercial/core/break_marking.h"
#include "commercial/core/foreign_file.h"
#include "common/descriptor_io.h"
#include "common/unique_fd.h"

namespace viewer {

using namespace commercial;

namespace {

constexpr int k_status_ok = 0;
constexpr int k_status_failed = 1;

int report_error(message_sink& messages, const std::string& message) {
  messages.report("*** ERROR: " + message + "\n");
  return k_status_failed;
}

// The program's refusal of a file that is plainly no index, checked on the
// pass's first block before anything is written. Returns true when refused.
bool refuse_foreign(index_input& input, const char* name, message_sink& messages) {
  const foreign_kind kind = recognise_foreign_file(input.peek(k_foreign_head_size));
  if (kind == foreign_kind::none) return false;
  report_error(messages,
               std::string(name) + " is " + foreign_kind_name(kind) + ", not an index file");
  return true;
}

int report_pass_failure(message_sink& messages, const break_pass_result& pass) {
  const char* what =
      pass.failure == marking_failure::read ? "Couldn't read input" : "Couldn't write output";
  return report_error(messages, std::string(what) + ": " + std::strerror(pass.error));
}

void report_fragment(message_sink& messages, std::size_t bytes, const char* fate) {
  if (bytes == 0) return;
  messages.report("*** WARNING: input ends with a partial record of " + std::to_string(bytes) +
                  (bytes == 1 ? " byte; " : " bytes; ") + fate + "\n");
}

}  // namespace

int list_index_file(const char* name, listing_format format, std::uint32_t mask, int listing_fd,
                    message_sink& messages) {
  orvane::unique_fd file(open(name, O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return report_error(messages, "Couldn't open file to read");
  index_input input(file.get());
  if (refuse_foreign(input, name, messages)) return k_status_failed;

  break_pass_options options;
  options.mode = break_mode::keep;
  options.bits = static_cast<std::uint8_t>(mask & 0xFFu);
  options.listed_bits = options.bits;
  orvane::descriptor_sink listed(listing_fd);
  break_listing listing(format, listed);
  break_pass_result pass;
  int status = run_break_pass(input, nullptr, options, &listing, pass);
  if (pass.backwards_record != 0) {
    messages.report("*** NOTE: " + std::string(name) + ": times go backwards at record " +
                    std::to_string(pass.backwards_record) + "; breaks are listed run by run\n");
  }
  if (status == 0) {
    if (const int error = listing.finish(pass.last_offset); error != 0) {
      pass.failure = marking_failure::write;
      pass.error = error;
      status = -1;
    }
  }
  if (status != 0) return report_pass_failure(messages, pass);
  report_fragment(messages, pass.fragment_bytes, "ignored");
  return k_status_ok;
}

int mark_index_file(const char* name, std::string_view list, const std::string& list_name,
                    bool replace, std::uint32_t mask, message_sink& messages) {
  break_list breaks;
  std::string error;
  if (!parse_break_list(list, list_name, breaks, error)) return report_error(messages, error);

  orvane::unique_fd to_read(open(name, O_RDONLY | O_CLOEXEC));
  if (!to_read.valid()) return report_error(messages, "Couldn't open file to read");
  orvane::unique_fd to_write(open(name, O_RDWR | O_CLOEXEC));
  if (!to_write.valid()) return report_error(messages, "Couldn't open file to write");
  index_input input(to_read.get());
  if (refuse_foreign(input, name, messages)) return k_status_failed;

  if (breaks.skipped != 0) {
    const std::uint64_t n = breaks.skipped;
    messages.report("*** NOTE: " + list_name + ": skipped " + std::to_string(n) +
                    (n == 1 ? " line that is not a break" : " lines that are not breaks") +
                    " (mute, scene marker or two fields)\n");
  }
  break_pass_options options;
  options.breaks = breaks.breaks;
  options.mode = replace ? break_mode::replace : break_mode::add;
  options.bits = static_cast<std::uint8_t>(mask & 0xFFu);
  options.listed_bits = options.bits;
  index_output output = index_output::in_place(to_write.get());
  break_pass_result pass;
  const int status = run_break_pass(input, &output, options, nullptr, pass);
  if (status != 0) return report_pass_failure(messages, pass);
  if (to_write.close() != 0)
    return report_error(messages, std::string("Couldn't write output: ") + std::strerror(errno));
  report_fragment(messages, pass.fragment_bytes, "left unchanged");
  return k_status_ok;
}

}  // namespace viewer
