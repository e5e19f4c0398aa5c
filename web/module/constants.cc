// constants: the numbers the page's JavaScript compares with, given by the
// cores that define them, so that no script holds a copy of one; and the
// forms of the cores' messages, which the page says in words.
#include <emscripten.h>

#include <cstddef>
#include <string_view>

#include "commercial/core/exit_status.h"
#include "commercial/core/foreign_file.h"
#include "commercial/core/index_record.h"
#include "commercial/core/lists/edl_list.h"
#include "commercial/core/message_forms.h"
#include "guidedump/core/exit_status.h"
#include "guidedump/core/message_forms.h"
#include "guidedump/core/records.h"

EM_JS(void, js_message_form,
      (const char* program, const char* name, std::size_t name_size, const char* pattern,
       std::size_t pattern_size),
      {
        Module.onMessageForm(UTF8ToString(program), UTF8ToString(name, name_size),
                             UTF8ToString(pattern, pattern_size));
      });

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
    {"guideHeaderSize", static_cast<double>(guidedump::k_guide_header_size)},
    {"groupDataSize", static_cast<double>(guidedump::k_group_data_size)},
    {"guideChannelSize", static_cast<double>(guidedump::k_guide_channel_size)},
    {"showRecordSize", static_cast<double>(guidedump::k_show_record_size)},
};

}  // namespace

extern "C" {

// Each constant, its name and value to Module.onConstant.
EMSCRIPTEN_KEEPALIVE void orvane_constants() {
  for (const constant_row& row : k_constants)
    js_constant(row.name.data(), row.name.size(), row.value);
}

// Each form of guidedump's messages, then of commercial's, its program,
// name and pattern to Module.onMessageForm.
EMSCRIPTEN_KEEPALIVE void orvane_message_forms() {
  for (const orvane::message_form& form : guidedump::k_message_forms) {
    js_message_form("guidedump", form.name.data(), form.name.size(), form.pattern.data(),
                    form.pattern.size());
  }
  for (const orvane::message_form& form : commercial::k_message_forms) {
    js_message_form("commercial", form.name.data(), form.name.size(), form.pattern.data(),
                    form.pattern.size());
  }
}

}  // extern "C"
