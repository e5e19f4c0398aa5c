#pragma once
// file_size_limit: lets a write past the file-size limit (ulimit -f,
// RLIMIT_FSIZE) fail as any other write does. By default the kernel ends
// the program with SIGXFSZ at that write, without a word and with the
// output cut wherever it stood; ignored, the write fails with EFBIG
// ("File too large") and the program reports it like a full disk.

#include <signal.h>

namespace orvane {

// Ignores SIGXFSZ for the rest of the program. The programs start nothing,
// so no other program inherits it.
inline void ignore_file_size_signal() { signal(SIGXFSZ, SIG_IGN); }

}  // namespace orvane
