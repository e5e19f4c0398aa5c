#pragma once
// pass_report: the closing steps of a pass over an index, in one place for
// every shell that runs it (the program and the page's module): the notes
// on the break list and the listing, the count of a dry run, the pass's
// failure and the warning on a partial record.

#include <cstdint>
#include <string>
#include <string_view>

#include "commercial/core/break_marking.h"
#include "commercial/core/lists/break_list.h"
#include "commercial/core/lists/break_listing.h"
#include "commercial/core/record_blocks.h"
#include "common/message_sink.h"

namespace commercial {

// What becomes of the 1 to 31 bytes after the last whole record.
enum class fragment_fate {
  ignored,           // a listing
  left_unchanged,    // records marked in place
  copied_unchanged,  // records marked into another file
};

// The pass of options over input that lists the index name into listing,
// and its closing steps: the notes on runs cut where time went back and on
// breaks left out before record 1's time; under dry_run the count of the
// records that would change as the listing's last line; the listing
// finished. Returns 0, or -1 when a read failed or the listing could not
// be written (result says which).
int run_listing_pass(record_source& input, const break_pass_options& options,
                     break_listing& listing, std::string_view name, bool dry_run,
                     orvane::message_sink& messages, break_pass_result& result);

// The note on the lines of the break list list_name that named no break,
// if there were.
void report_break_list_notes(const std::string& list_name, const break_list& breaks,
                             orvane::message_sink& messages);

// The error of a pass whose status is not 0. Returns true when it was
// reported.
bool report_pass_failure(int status, const break_pass_result& result,
                         orvane::message_sink& messages);

// The warning on the partial record after the last whole one, when the
// pass met one, with what became of it.
void report_fragment(const break_pass_result& result, fragment_fate fate,
                     orvane::message_sink& messages);

}  // namespace commercial
