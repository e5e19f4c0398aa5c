#include "guidedump/core/output_form_table.h"

#include <memory>

#include "guidedump/core/output_factors.h"
#include "guidedump/core/output_forms.h"

namespace guidedump {

namespace {

std::unique_ptr<snapshot_output> make_listing(orvane::byte_sink& out,
                                              local_time_function local_time, message_sink& next) {
  return std::make_unique<listing_output>(out, local_time, next);
}

std::unique_ptr<snapshot_output> make_json(orvane::byte_sink& out, local_time_function,
                                           message_sink& next) {
  return std::make_unique<json_output>(out, next);
}

std::unique_ptr<snapshot_output> make_xmltv(orvane::byte_sink& out, local_time_function,
                                            message_sink& next) {
  return std::make_unique<xmltv_output>(out, next);
}

std::unique_ptr<snapshot_output> make_check(orvane::byte_sink&, local_time_function,
                                            message_sink& next) {
  return std::make_unique<check_output>(next);
}

constexpr output_form_row k_rows[] = {
    {output_form::text, "listing", false, "Listing", "text/plain", ".txt", k_listing_factor,
     make_listing},
    {output_form::json, "json", true, "JSON Lines", "application/x-ndjson", ".jsonl", k_json_factor,
     make_json},
    {output_form::xmltv, "xmltv", true, "XMLTV", "application/xml", ".xml", k_xmltv_factor,
     make_xmltv},
    {output_form::check, "check", true, "Check", "", "", 0, make_check},
};

constexpr bool in_order() {
  for (std::size_t i = 0; i < std::size(k_rows); ++i) {
    if (static_cast<std::size_t>(k_rows[i].form) != i) return false;
  }
  return true;
}
static_assert(in_order(), "each form is its place in the table");

}  // namespace

std::span<const output_form_row> output_form_rows() { return k_rows; }

const output_form_row& output_form_of(output_form form) {
  return k_rows[static_cast<std::size_t>(form)];
}

std::unique_ptr<snapshot_output> make_output(output_form form, orvane::byte_sink& out,
                                             local_time_function local_time, message_sink& next) {
  return output_form_of(form).make(out, local_time, next);
}

}  // namespace guidedump
