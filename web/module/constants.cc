// constants: the numbers the page's JavaScript compares with, given by the
// cores that define them, so that no script holds a copy of one.
#include <emscripten.h>

#include <cstddef>
#include <string_view>

#include "commercial/core/exit_status.h"
#include "commercial/core/foreign_file.h"
#include "commercial/core/index_record.h"
#include "commercial/core/lists/edl_list.h"
#include "guidedump/core/exit_status.h"

EM_JS(void, js_constant, (const char* name, std::size_t name_size, double value),
      { Module.onConstant(UTF8ToString(name, name_size), value); });

namespace {

struct constant_row {
  std::string_view name;  // the constant's name in Module.constants()
  double value;
};

constexpr constant_row k_constants[] = {
    {"foreignKindNone", static_cast<double>(commercial::foreign_kind::none)},
    {"foreignKindGuideSnapshot", static_cast<double>(commercial::foreign_kind::guide_snapshot)},
    {"foreignHeadSize", static_cast<double>(commercial::k_foreign_head_size)},
    {"edlBreakAction", commercial::k_edl_break_action},
    {"indexRecordSize", static_cast<double>(commercial::k_index_record_size)},
    {"indexFlagOffset", static_cast<double>(commercial::k_index_flag_offset)},
    {"commercialStatusOk", commercial::k_status_ok},
    {"commercialStatusFailed", commercial::k_status_failed},
    {"guidedumpStatusOk", guidedump::k_status_ok},
    {"guidedumpStatusWriteError", guidedump::k_status_write_error},
    {"guidedumpStatusUsage", guidedump::k_status_usage},
    {"guidedumpStatusDamaged", guidedump::k_status_damaged},
    {"guidedumpStatusBadFile", guidedump::k_status_bad_file},
};

}  // namespace

extern "C" {

// Each constant, its name and value to Module.onConstant.
EMSCRIPTEN_KEEPALIVE void orvane_constants() {
  for (const constant_row& row : k_constants)
    js_constant(row.name.data(), row.name.size(), row.value);
}

}  // extern "C"
