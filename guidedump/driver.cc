#include "guidedump/driver.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "guidedump/dump_writer.h"
#include "guidedump/guide.h"
#include "guidedump/guide_dump.h"
#include "guidedump/input_reader.h"
#include "guidedump/messages.h"
#include "guidedump/output_buffer.h"
#include "guidedump/stream.h"
#include "guidedump/text_writer.h"

namespace {

// Exit statuses.
constexpr int k_status_ok = 0;
constexpr int k_status_write_error = 1;
constexpr int k_status_bad_file = 255;  // the -1 of a file that cannot be opened or read

struct file_kind {
  bool regular = false;
  std::uint64_t size = 0;  // what a regular file says it holds: a hint, never a limit
};

file_kind kind_of(std::FILE* stream) {
  file_kind kind;
  struct stat st;
  const int fd = fileno(stream);
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    kind.regular = true;
    kind.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  }
  return kind;
}

// Hands the listing to standard output. Returns 0, or -1 after a message
// when any part of it could not be written.
int finish_output() {
  errno = 0;
  if (dump_flush() == 0) return 0;
  if (errno != 0) {
    report_message(message_kind::read_error, "guidedump: error writing standard output: %s", std::strerror(errno));
  } else {
    report_message(message_kind::read_error, "guidedump: error writing standard output");
  }
  return -1;
}

// Ends the program with status after flushing the listing: a failed write
// of the listing turns any status into the write error's.
int finish(int status) { return finish_output() < 0 ? k_status_write_error : status; }

int list_files(int argc, char** argv) {
  if (argc < 2) {
    dump_open_input("stdin");
    const int result = dump_stream(stdin);
    dump_close_input();
    return finish(result < 0 ? k_status_bad_file : k_status_ok);
  }

  for (int i = 1; i < argc; ++i) {
    const char* const name = argv[i];
    std::FILE* const stream = std::fopen(name, "rb");
    if (stream == nullptr) {
      const int status = finish(k_status_bad_file);
      report_message(message_kind::read_error, "Couldn't open %s", name);
      return status;
    }
    // A file that opens but cannot be read (a directory, an I/O error)
    // leaves its block empty and closed, so the listing stays well formed,
    // and ends the program like a file that cannot be opened.
    dump_open_input(name);
    const int result = dump_file(stream);
    const int read_error = errno;
    dump_close_input();
    std::fclose(stream);
    if (result < 0) {
      const int status = finish(k_status_bad_file);
      if (read_error == ENOMEM) {
        report_message(message_kind::read_error, "Not enough memory to read %s", name);
      } else {
        report_message(message_kind::read_error, "Couldn't read %s: %s", name, std::strerror(read_error));
      }
      return status;
    }
    // Once the listing cannot be written, no further file is opened.
    if (i + 1 < argc && dump_flush() != 0) return finish(k_status_ok);
  }
  return finish(k_status_ok);
}

}  // namespace

int dump_file(std::FILE* stream) {
  const file_kind kind = kind_of(stream);
  input_reader in(stream);
  guide_snapshot ss;
  parse_end end = parse_snapshot(in, ss, kind.size);
  // A pipe or a FIFO is read to its end, so that what writes it never finds
  // it closed early; its rest is never held.
  if (!kind.regular && (end == parse_end::complete || end == parse_end::failed) &&
      in.skip_rest() == read_end::read_error) {
    end = parse_end::read_error;
  }
  in.release();
  int result = 0;
  if (end == parse_end::read_error) {
    errno = in.error();
    return -1;
  }
  dump_snapshot(ss);
  release_snapshot(ss);
  if (end == parse_end::out_of_memory) {
    errno = ENOMEM;
    result = -1;
  }
  return result;
}

int guidedump_main(int argc, char** argv) {
  output_buffer out(stdout);
  text_writer listing(out);
  dump_set_writer(&listing);
  const int status = list_files(argc, argv);
  dump_set_writer(nullptr);
  return status;
}
