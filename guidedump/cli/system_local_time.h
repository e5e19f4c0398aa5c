#pragma once
// The program's local time: the C library's, in the time zone that TZ names.

#include "guidedump/core/local_time.h"

namespace guidedump {

bool system_local_time(std::int64_t seconds, broken_down_time& out);

}  // namespace guidedump
