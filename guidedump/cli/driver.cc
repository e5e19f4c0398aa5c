#include "guidedump/cli/driver.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/version_text.h"
#include "guidedump/core/check_form.h"
#include "guidedump/cli/command_line.h"
#include "guidedump/core/dump_writer.h"
#include "guidedump/core/guide.h"
#include "guidedump/core/guide_dump.h"
#include "guidedump/cli/input_reader.h"
#include "guidedump/core/json_writer.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/null_writer.h"
#include "guidedump/core/output_buffer.h"
#include "guidedump/core/stream.h"
#include "guidedump/core/text_writer.h"
#include "guidedump/core/xmltv_writer.h"

namespace {

// Exit statuses.
constexpr int k_status_ok = 0;
constexpr int k_status_write_error = 1;
constexpr int k_status_usage = 2;
constexpr int k_status_damaged = 3;  // --check: an input is not whole and sound
constexpr int k_status_bad_file = 255;  // the -1 of a file that cannot be opened or read

struct file_kind {
  // A regular file or a character device: read only as far as the snapshot
  // announces. Anything else (a pipe, a FIFO) is read to its end.
  bool read_as_file = false;
  std::uint64_t size = 0;  // what a regular file says it holds: a hint, never a limit
};

file_kind kind_of(std::FILE* stream) {
  file_kind kind;
  struct stat st;
  const int fd = fileno(stream);
  if (fd < 0 || fstat(fd, &st) != 0) return kind;
  if (S_ISREG(st.st_mode)) {
    kind.read_as_file = true;
    kind.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  } else if (S_ISCHR(st.st_mode)) {
    // A device such as /dev/zero never ends: draining it would never stop.
    kind.read_as_file = true;
  }
  return kind;
}

// The output form of this run, chosen once at start. The XMLTV document
// is written when the run ends, whatever ended it, so that it holds every
// input read so far.
struct run_form {
  output_form form = output_form::text;
  output_buffer* out = nullptr;
  const xmltv_writer* xmltv = nullptr;
  const check_sink* check = nullptr;
};
run_form g_run;

// Says that standard output could not be written, with errno's reason
// when a write set one.
void report_write_error() {
  if (errno != 0) {
    report_message(message_kind::read_error, "guidedump: error writing standard output: %s", std::strerror(errno));
  } else {
    report_message(message_kind::read_error, "guidedump: error writing standard output");
  }
}

// Hands the output to standard output. Returns 0, or -1 after a message
// when any part of it could not be written.
int finish_output() {
  if (g_run.xmltv != nullptr) {
    g_run.xmltv->write_document(*g_run.out);
    g_run.xmltv = nullptr;
  }
  errno = 0;
  if (dump_flush() == 0) return 0;
  report_write_error();
  return -1;
}

// Ends the program with status after flushing the output: a failed write
// of the output turns any status into the write error's.
int finish(int status) { return finish_output() < 0 ? k_status_write_error : status; }

// Ends the program after an input that cannot be opened or read. The JSON
// form keeps the message in that input's object, so it is reported before
// the output is finished; the other forms finish their output first.
template <typename... Args>
int fail_input(const char* format, Args... args) {
  if (g_run.form == output_form::json) {
    report_message(message_kind::read_error, format, args...);
    return finish(k_status_bad_file);
  }
  const int status = finish(k_status_bad_file);
  report_message(message_kind::read_error, format, args...);
  return status;
}

// The status of a run that read every input: with --check, whether all of
// them were whole and sound.
int finish_run() {
  const int status = g_run.check != nullptr && g_run.check->damaged() ? k_status_damaged : k_status_ok;
  return finish(status);
}

int list_files(const std::vector<const char*>& files) {
  if (files.empty()) {
    dump_open_input("stdin");
    const int result = dump_stream(stdin);
    dump_close_input();
    return result < 0 ? finish(k_status_bad_file) : finish_run();
  }

  for (std::size_t i = 0; i < files.size(); ++i) {
    const char* const name = files[i];
    std::FILE* const stream = std::fopen(name, "rb");
    if (stream == nullptr) {
      if (g_run.form == output_form::json) {
        // The file gets an object of its own, whose error says why it is empty.
        dump_open_input(name);
        dump_close_input();
      }
      return fail_input("Couldn't open %s", name);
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
      if (read_error == ENOMEM) return fail_input("Not enough memory to read %s", name);
      return fail_input("Couldn't read %s: %s", name, std::strerror(read_error));
    }
    // Once the listing cannot be written, no further file is opened.
    if (i + 1 < files.size() && dump_flush() != 0) return finish(k_status_ok);
  }
  return finish_run();
}

// --help and --version: the text on standard output, status 0, or 1 when
// it cannot be written.
int print_text(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return k_status_ok;
  report_write_error();
  return k_status_write_error;
}

}  // namespace

int dump_file(std::FILE* stream) {
  const file_kind kind = kind_of(stream);
  input_reader in(stream);
  guide_snapshot ss;
  parse_end end = parse_snapshot(in, ss, kind.size);
  // A pipe or a FIFO is read to its end, so that what writes it never finds
  // it closed early; its rest is never held.
  if (!kind.read_as_file && (end == parse_end::complete || end == parse_end::failed) &&
      in.skip_rest() == read_end::read_error) {
    end = parse_end::read_error;
  }
  in.release();
  int result = 0;
  if (end == parse_end::read_error) {
    errno = in.error();
    return -1;
  }
  output_snapshot(ss);
  release_snapshot(ss);
  if (end == parse_end::out_of_memory) {
    errno = ENOMEM;
    result = -1;
  }
  return result;
}

int guidedump_main(int argc, char** argv) {
  const command_line cl = read_command_line(argc, argv);
  switch (cl.action) {
    case command_action::help:
      return print_text(k_guidedump_help);
    case command_action::version:
      return print_text(orvane::version_text("guidedump"));
    case command_action::usage_error:
      report_message(message_kind::read_error, "guidedump: %s", cl.message.c_str());
      std::fputs(k_guidedump_try_help, stderr);
      return k_status_usage;
    case command_action::run:
      break;
  }

  output_buffer out(stdout);
  text_writer listing(out);
  json_writer json(out);
  null_writer no_listing;
  null_writer document_at_end(&out);
  xmltv_writer xmltv;
  json_message_sink json_messages(json, standard_error_sink());
  check_sink check(standard_error_sink());
  g_run = run_form{cl.form, &out, nullptr, nullptr};
  switch (cl.form) {
    case output_form::text:
      dump_set_writer(&listing);
      break;
    case output_form::json:
      dump_set_writer(&json);
      set_message_sink(&json_messages);
      break;
    case output_form::xmltv:
      dump_set_writer(&document_at_end);
      set_snapshot_collector(&xmltv);
      g_run.xmltv = &xmltv;
      break;
    case output_form::check:
      dump_set_writer(&no_listing);
      set_message_sink(&check);
      g_run.check = &check;
      break;
  }
  const int status = list_files(cl.files);
  set_snapshot_collector(nullptr);
  set_message_sink(nullptr);
  dump_set_writer(nullptr);
  g_run = run_form{};
  return status;
}
