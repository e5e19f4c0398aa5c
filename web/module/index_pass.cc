// index_pass: the break pass over an index file in memory.
#include "web/module/index_pass.h"

#include <algorithm>

#include "commercial/core/break_marking.h"
#include "commercial/core/exit_status.h"
#include "commercial/core/foreign_file.h"
#include "commercial/core/frame_rate.h"
#include "commercial/core/lists/break_list.h"
#include "commercial/core/lists/break_listing.h"
#include "commercial/core/lists/list_formats.h"
#include "commercial/core/message_forms.h"
#include "commercial/core/pass_messages.h"
#include "commercial/core/pass_report.h"
#include "commercial/core/record_blocks.h"

namespace viewer {

using namespace commercial;
using orvane::message_kind;
using orvane::message_sink;
using orvane::report_lines;

namespace {

// The program's refusal of a file that is plainly no index, checked on its
// first bytes before anything is written. Returns true when refused.
bool refuse_foreign(std::span<const std::uint8_t> index, std::string_view name,
                    message_sink& messages) {
  const foreign_kind kind =
      recognise_foreign_file(index.first(std::min(index.size(), k_foreign_head_size)));
  if (kind == foreign_kind::none) return false;
  report_lines(messages, message_kind::error, foreign_file_error(name, kind));
  return true;
}

// The pass's last words: its failure, or the warning on a partial record.
int report_pass(const break_pass_result& pass, int status, fragment_fate fate,
                message_sink& messages) {
  if (report_pass_failure(status, pass, messages)) return k_status_failed;
  report_fragment(pass, fate, messages);
  return k_status_ok;
}

// The rate of --fps as text, "" for none, into rate. Returns false, with
// the program's usage error told, when it is no rate.
bool take_rate(std::string_view text, break_list_options& options, message_sink& messages) {
  if (text.empty()) return true;
  options.rate = parse_frame_rate(text);
  if (!options.rate) {
    report_lines(messages, message_kind::error, error_message(message_text(k_frame_rate_error)));
    return false;
  }
  options.rate_text = std::string(text);
  return true;
}

}  // namespace

int list_index(std::span<std::uint8_t> index, std::string_view name, std::string_view format,
               std::string_view rate, std::uint32_t mask, orvane::byte_sink& listing_sink,
               message_sink& messages) {
  // The command line's checks, as it meets them: --list's, --fps's, then
  // their combination.
  list_format chosen = list_format::edl;
  if (!parse_list_writer(format, chosen)) {
    report_lines(messages, message_kind::error, error_message(unknown_list_writer_error(format)));
    return k_status_failed;
  }
  break_list_options timing;
  if (!take_rate(rate, timing, messages)) return k_status_failed;
  if (const list_writer_row* writer = find_list_writer(chosen); writer->needs_fps && !timing.rate) {
    report_lines(messages, message_kind::error,
                 error_message(message_text("--list=%s needs --fps", {writer->name})));
    return k_status_failed;
  }
  if (refuse_foreign(index, name, messages)) return k_status_failed;
  break_pass_options options;
  options.mode = break_mode::keep;
  options.bits = static_cast<std::uint8_t>(mask & 0xFFu);
  options.listed_bits = options.bits;
  memory_records input(index);
  break_listing listing(chosen, listing_sink, timing.rate);
  break_pass_result pass;
  const int status = run_listing_pass(input, options, listing, name, false, messages, pass);
  return report_pass(pass, status, fragment_fate::ignored, messages);
}

int mark_index(std::span<std::uint8_t> index, std::string_view name, std::string_view list,
               const std::string& list_name, std::string_view format, std::string_view rate,
               bool replace, std::uint32_t mask, message_sink& messages) {
  // --edl-format's check, then --fps's, as the command line meets them.
  break_list_options reading;
  if (!format.empty() && !parse_list_format(format, reading.format)) {
    report_lines(messages, message_kind::error, error_message(unknown_list_format_error(format)));
    return k_status_failed;
  }
  if (!take_rate(rate, reading, messages)) return k_status_failed;
  break_list breaks;
  std::string error;
  if (!parse_break_list(list, list_name, breaks, error, reading)) {
    report_lines(messages, message_kind::error, error_message(error));
    return k_status_failed;
  }
  if (refuse_foreign(index, name, messages)) return k_status_failed;
  report_break_list_notes(list_name, breaks, messages);
  break_pass_options options;
  options.breaks = breaks.breaks;
  options.mode = replace ? break_mode::replace : break_mode::add;
  options.bits = static_cast<std::uint8_t>(mask & 0xFFu);
  options.listed_bits = options.bits;
  break_pass_result pass;
  const int status = mark_in_memory(index, options, nullptr, pass);
  return report_pass(pass, status, fragment_fate::left_unchanged, messages);
}

}  // namespace viewer
