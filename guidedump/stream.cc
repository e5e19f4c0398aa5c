// Standard-input mode: the snapshot is read section by section, each section
// as large as the parser asks for, and printed once the parser asks for no
// more. The input is read forward only, never measured or repositioned, so
// a pipe serves as well as a file.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/be_cursor.h"
#include "guidedump/driver.h"
#include "guidedump/guide.h"
#include "guidedump/guide_dump.h"
#include "guidedump/soft_check.h"

namespace {

// A section's buffer starts at this size and doubles as its bytes arrive,
// up to the size asked for: a header that announces a huge section and then
// sends little costs only what was sent.
constexpr std::size_t k_first_piece = 4096;

enum class read_end { complete, input_ended, read_error };

// Reads size bytes into section, growing it as they arrive. Stops early at
// the end of the input or on a read error; section then holds what came.
read_end read_section(std::FILE* stream, std::size_t size, std::vector<std::uint8_t>& section) {
  std::size_t used = 0;
  while (used < size) {
    if (used == section.size()) {
      const std::size_t grown = std::max(k_first_piece, 2 * section.size());
      const std::size_t target = std::min(size, grown);
      section.reserve(target);
      section.resize(target);
    }
    errno = 0;
    const std::size_t got = std::fread(section.data() + used, 1, section.size() - used, stream);
    used += got;
    if (used == section.size()) continue;
    if (std::ferror(stream)) {
      if (errno == EINTR) {
        std::clearerr(stream);
        continue;
      }
      if (errno == 0) errno = EIO;
      section.resize(used);
      return read_end::read_error;
    }
    section.resize(used);
    return read_end::input_ended;
  }
  return read_end::complete;
}

// The section that the parser waits for, as the messages name it, from the
// state numbers of stream_step.
std::string awaited_section(const guide_snapshot& ss) {
  switch (ss.stream_state) {
    case 1:
      return "guide header";
    case 2:
      return "group data";
    case 3:
      return "channel section";
    default:
      return "show section of channel " + std::to_string(ss.guide_header.num_channels_2);
  }
}

}  // namespace

int dump_stream(std::FILE* stream) {
  guide_snapshot ss;
  int status = 0;
  try {
    be_cursor no_section;
    std::int32_t asked = stream_step(no_section, ss);
    while (asked > 0) {
      // A fresh buffer for each section; the previous one is freed by now.
      std::vector<std::uint8_t> section;
      const auto size = static_cast<std::size_t>(asked);
      const read_end end = read_section(stream, size, section);
      if (end == read_end::read_error) {
        print_message("Couldn't read standard input: %s\n", std::strerror(errno));
        status = -1;
        break;
      }
      if (end == read_end::input_ended) {
        // A partial section is never parsed.
        print_message("Input ends inside the %s: %zu bytes needed, %zu read\n", awaited_section(ss).c_str(),
                     size, section.size());
        break;
      }
      be_cursor cursor(section.data(), section.size());
      asked = stream_step(cursor, ss);
    }
  } catch (const std::bad_alloc&) {
    print_message("Not enough memory to read the %s\n", awaited_section(ss).c_str());
    status = -1;
  }
  dump_snapshot(ss);
  release_snapshot(ss);
  return status;
}
