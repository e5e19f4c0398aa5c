#include "guidedump/core/soft_check.h"

#include "guidedump/core/messages.h"

void soft_check_failed(const char* expression, const char* module, int line) {
  report_message(message_kind::soft_check, "Unexpected %s %s:%d", expression, module, line);
}
