#include "guidedump/driver.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "common/be_cursor.h"
#include "guidedump/dump_writer.h"
#include "guidedump/guide.h"
#include "guidedump/guide_dump.h"
#include "guidedump/soft_check.h"

namespace {

// Exit statuses.
constexpr int k_status_ok = 0;
constexpr int k_status_write_error = 1;
constexpr int k_status_bad_file = 255;  // the -1 of a file that cannot be opened or read

// Unknown sizes are read in pieces of this many bytes.
constexpr std::size_t k_read_chunk = 1 << 16;

// The size of a seekable file, found by seeking to its end and back; -1 for
// a stream that cannot seek (a pipe, a FIFO, a terminal).
long size_of(std::FILE* stream) {
  if (std::fseek(stream, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(stream);
  if (size < 0 || std::fseek(stream, 0, SEEK_SET) != 0) return -1;
  return size;
}

// Reads the whole stream into bytes: as many as seeking says it holds, or,
// when seeking finds no size, everything up to its end. A file that ends
// sooner than its size said gives the bytes that were read. The first piece
// is read before the buffer takes the whole size, so a stream that cannot be
// read at all (a directory) fails before anything large is allocated.
// Returns 0, or -1 with errno set when a read fails or memory runs out.
int read_whole(std::FILE* stream, std::vector<std::uint8_t>& bytes) {
  try {
    const long size = size_of(stream);
    if (size < 0) {
      std::clearerr(stream);  // a failed seek is not a read error
      errno = 0;
    }
    std::size_t used = 0;
    for (;;) {
      std::size_t want = k_read_chunk;
      if (size >= 0) want = std::min(want, static_cast<std::size_t>(size) - used);
      if (want == 0) break;
      bytes.resize(used + want);
      const std::size_t got = std::fread(bytes.data() + used, 1, want, stream);
      used += got;
      if (got < want) break;
      if (size >= 0 && used == got) bytes.reserve(static_cast<std::size_t>(size));
    }
    bytes.resize(used);
    if (std::ferror(stream)) {
      if (errno == 0) errno = EIO;
      return -1;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return -1;
  }
}

// Hands the listing to standard output. Returns 0, or -1 after a message
// when any part of it could not be written.
int finish_output() {
  errno = 0;
  if (dump_flush() == 0) return 0;
  if (errno != 0) {
    print_message("guidedump: error writing standard output: %s\n", std::strerror(errno));
  } else {
    print_message("guidedump: error writing standard output\n");
  }
  return -1;
}

// Ends the program with status after flushing the listing: a failed write
// of the listing turns any status into the write error's.
int finish(int status) { return finish_output() < 0 ? k_status_write_error : status; }

}  // namespace

int dump_file(std::FILE* stream) {
  std::vector<std::uint8_t> bytes;
  errno = 0;
  if (read_whole(stream, bytes) < 0) return -1;

  guide_snapshot ss;
  be_cursor cursor(bytes.data(), bytes.size());
  parse_snapshot(cursor, ss);  // prints its own message; what was parsed is listed
  dump_snapshot(ss);
  release_snapshot(ss);
  return 0;
}

int guidedump_main(int argc, char** argv) {
  dump_set_output(stdout);

  if (argc < 2) {
    dump_open("stdin");
    const int result = dump_stream(stdin);
    dump_close();
    return finish(result < 0 ? k_status_bad_file : k_status_ok);
  }

  for (int i = 1; i < argc; ++i) {
    const char* const name = argv[i];
    std::FILE* const stream = std::fopen(name, "rb");
    if (stream == nullptr) {
      const int status = finish(k_status_bad_file);
      print_message("Couldn't open %s\n", name);
      return status;
    }
    // A file that opens but cannot be read (a directory, an I/O error)
    // leaves its block empty and closed, so the listing stays well formed,
    // and ends the program like a file that cannot be opened.
    dump_open(name);
    const int result = dump_file(stream);
    const int read_error = errno;
    dump_close();
    std::fclose(stream);
    if (result < 0) {
      const int status = finish(k_status_bad_file);
      print_message("Couldn't read %s: %s\n", name, std::strerror(read_error));
      return status;
    }
  }
  return finish(k_status_ok);
}
