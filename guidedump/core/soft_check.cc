/*
 * Formats one failed SOFT_CHECK as a message of the warning kind and hands it to the given sink.
 */
#include "guidedump/core/soft_check.h"

namespace guidedump {

void soft_check_failed(message_sink& messages, const char* expression, const char* module,
                       int line) {
  report_message(messages, message_kind::warning, "Unexpected %s %s:%d", expression, module, line);
}

}  // namespace guidedump
