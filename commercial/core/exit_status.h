#pragma once
// exit_status: commercial's exit statuses, given by the command line and by
// the page's module alike.

namespace commercial {

inline constexpr int k_status_ok = 0;      // the pass ran (or -h, --help, --version)
inline constexpr int k_status_failed = 1;  // a usage error, a refused file, a failed pass

}  // namespace commercial
