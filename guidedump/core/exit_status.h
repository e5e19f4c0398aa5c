#pragma once
// exit_status: guidedump's exit statuses, given by the command line and by
// the page's module alike.

namespace guidedump {

inline constexpr int k_status_ok = 0;
inline constexpr int k_status_write_error = 1;
inline constexpr int k_status_usage = 2;
inline constexpr int k_status_damaged = 3;     // --check: an input is not whole and sound
inline constexpr int k_status_bad_file = 255;  // the -1 of a file that cannot be opened or read

}  // namespace guidedump
