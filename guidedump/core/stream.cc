// Standard-input mode: the snapshot is read section by section, each section
// as large as the parser asks for, and printed once the parser asks for no
// more. The input is read forward only, never measured or repositioned, so
// a pipe serves as well as a file.
#include "guidedump/core/stream.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "common/be_cursor.h"
#include "guidedump/core/guide.h"
#include "guidedump/core/guide_dump.h"
#include "guidedump/cli/input_reader.h"
#include "guidedump/core/messages.h"

int dump_stream(std::FILE* stream) {
  guide_snapshot ss;
  input_reader in(stream);
  int status = 0;
  try {
    orvane::be_cursor no_section;
    std::int32_t asked = stream_step(no_section, ss);
    while (asked > 0) {
      const auto size = static_cast<std::size_t>(asked);
      const read_end end = in.read(size);
      if (end == read_end::read_error) {
        report_message(message_kind::read_error, "Couldn't read standard input: %s", std::strerror(in.error()));
        status = -1;
        break;
      }
      if (end == read_end::out_of_memory) throw std::bad_alloc();
      if (end == read_end::input_ended) {
        // A partial section is never parsed.
        report_message(message_kind::parse_error, "Input ends inside the %s: %zu bytes needed, %zu read",
                       awaited_section(ss).c_str(), size, in.bytes().size());
        break;
      }
      orvane::be_cursor cursor(in.bytes());
      asked = stream_step(cursor, ss);
    }
  } catch (const std::bad_alloc&) {
    report_message(message_kind::read_error, "Not enough memory to read the %s", awaited_section(ss).c_str());
    status = -1;
  }
  in.release();
  output_snapshot(ss);
  release_snapshot(ss);
  return status;
}
