/*
 * Closes a pass over an index by turning what break_pass_result holds into messages and one
 * status. A count or record number of 0 means there is nothing to say, so the notes and the
 * fragment warning need no test by the caller. run_listing_pass leaves a failure in result without
 * a message; report_pass_failure words it from the same status and result.
 */
#include "commercial/core/pass_report.h"

#include "commercial/core/pass_messages.h"

namespace commercial {

using orvane::message_kind;
using orvane::report_lines;

int run_listing_pass(record_source& input, const break_pass_options& options,
                     break_listing& listing, std::string_view name, bool dry_run,
                     orvane::message_sink& messages, break_pass_result& result) {
  int status = run_break_pass(input, nullptr, options, &listing, result);
  if (result.backwards_record != 0) {
    report_lines(messages, message_kind::note, backwards_note(name, result.backwards_record));
  }
  if (listing.left_out() != 0) {
    report_lines(messages, message_kind::note, left_out_note(name, listing.left_out()));
  }
  // The notes above come first, so a pass that failed part way still tells what it had met; the
  // count and the finish are for a complete one.
  if (status != 0) return status;
  if (dry_run) {
    listing.add_line("## " + std::to_string(result.changed) +
                     (result.changed == 1 ? " record" : " records") + " would change");
  }
  if (const int error = listing.finish(result.last_offset); error != 0) {
    result.failure = marking_failure::write;
    result.error = error;
    return -1;
  }
  return 0;
}

void report_break_list_notes(const std::string& list_name, const break_list& breaks,
                             orvane::message_sink& messages) {
  const std::string notes = break_list_notes(list_name, breaks);
  if (!notes.empty()) report_lines(messages, message_kind::note, notes);
}

bool report_pass_failure(int status, const break_pass_result& result,
                         orvane::message_sink& messages) {
  if (status == 0) return false;
  report_lines(messages, message_kind::error, pass_failure_error(result));
  return true;
}

void report_fragment(const break_pass_result& result, fragment_fate fate,
                     orvane::message_sink& messages) {
  if (result.fragment_bytes == 0) return;
  // The last arm takes every fate not tested above, so a new enumerator would read as copied until
  // it has an arm.
  const char* const text = fate == fragment_fate::ignored          ? "ignored"
                           : fate == fragment_fate::left_unchanged ? "left unchanged"
                                                                   : "copied unchanged";
  report_lines(messages, message_kind::warning, fragment_warning(result.fragment_bytes, text));
}

}  // namespace commercial
