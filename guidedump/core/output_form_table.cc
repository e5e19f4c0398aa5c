/*
 * Ties each output form to a row of constants and a function that builds it. A caller's enum value
 * serves directly as an index into the constant table, and the row's function pointer then
 * constructs the concrete output over the caller's byte sink and message sink. The makers share
 * one signature so that they fit that pointer, and those with no use for the sink or the time
 * conversion leave that parameter unnamed.
 */
#include "guidedump/core/output_form_table.h"

#include <memory>

#include "guidedump/core/map_output.h"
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

std::unique_ptr<snapshot_output> make_map(orvane::byte_sink& out, local_time_function,
                                          message_sink& next) {
  return std::make_unique<map_output>(out, false, next);
}

std::unique_ptr<snapshot_output> make_map_of_paths(orvane::byte_sink& out, local_time_function,
                                                   message_sink& next) {
  return std::make_unique<map_output>(out, true, next);
}

// The initialisers are positional, so their order must follow the fields of output_form_row. Rows
// that stop at make get an empty variant and a null make_variant from the defaults there.
constexpr output_form_row k_rows[] = {
    {output_form::text, "listing", false, "Listing", "text/plain", ".txt", k_listing_factor,
     make_listing},
    {output_form::json, "json", true, "JSON Lines", "application/x-ndjson", ".jsonl", k_json_factor,
     make_json},
    {output_form::xmltv, "xmltv", true, "XMLTV", "application/xml", ".xml", k_xmltv_factor,
     make_xmltv},
    {output_form::check, "check", true, "Check", "", "", 0, make_check},
    {output_form::map, "map", true, "Byte Map", "text/tab-separated-values", ".map.tsv",
     k_map_factor, make_map, "paths", make_map_of_paths},
};

// With the json and xmltv rows swapped, i = 1 would find a form of value 2 and return false, which
// stops the build.
constexpr bool in_order() {
  for (std::size_t i = 0; i < std::size(k_rows); ++i) {
    if (static_cast<std::size_t>(k_rows[i].form) != i) return false;
  }
  return true;
}
static_assert(in_order(), "each form is its place in the table");

}  // namespace

std::span<const output_form_row> output_form_rows() { return k_rows; }

// There is no range check, so form must be one of the enumerators.
const output_form_row& output_form_of(output_form form) {
  return k_rows[static_cast<std::size_t>(form)];
}

std::unique_ptr<snapshot_output> make_output(output_form form, orvane::byte_sink& out,
                                             local_time_function local_time, message_sink& next,
                                             bool variant) {
  const output_form_row& row = output_form_of(form);
  // A variant asked of a row without one falls through to the plain form, with no error.
  if (variant && row.make_variant != nullptr) return row.make_variant(out, local_time, next);
  return row.make(out, local_time, next);
}

}  // namespace guidedump
