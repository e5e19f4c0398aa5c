// break_list_file: reading a break list from a descriptor.
#include "commercial/cli/break_list_file.h"

#include <span>
#include <string_view>

#include "common/descriptor_io.h"

namespace commercial {

// Only finish receives list, and only after end of file, so a failed read or a refused piece
// returns without this function having touched the caller's list.
int read_break_list(int fd, break_list_reader& reader, break_list& list) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = orvane::read_some(fd, std::span<char>(buffer));
    if (got < 0) return -1;
    if (got == 0) break;
    if (!reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)))) return 1;
  }
  return reader.finish(list) ? 0 : 1;
}

}  // namespace commercial
