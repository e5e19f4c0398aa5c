#include "guidedump/cli/driver.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common/be_cursor.h"
#include "common/descriptor_io.h"
#include "common/unique_fd.h"
#include "common/version_text.h"
#include "guidedump/cli/command_line.h"
#include "guidedump/cli/input_reader.h"
#include "guidedump/cli/system_local_time.h"
#include "guidedump/core/exit_status.h"
#include "guidedump/core/guide.h"
#include "guidedump/core/map_output.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/output_form_table.h"
#include "guidedump/core/output_forms.h"

namespace guidedump {

namespace {

constexpr int k_standard_input = 0;
constexpr int k_standard_output = 1;
constexpr int k_standard_error = 2;

// Each message and a line feed on standard error, as they come.
class standard_error_sink final : public message_sink {
 public:
  void report(message_kind, std::string_view line) override {
    std::string text(line);
    text += '\n';
    orvane::write_all(k_standard_error, text);  // nowhere is left to say that it failed
  }
};

// Standard output, each piece written in two: its first page, then the
// rest. A reader on a pipe starts on the page while the rest is copied;
// one write of a whole pipe's capacity leaves it waiting for all of it,
// which costs the listing some 15% of its time into a pipe.
class standard_output_sink final : public orvane::byte_sink {
 public:
  using byte_sink::write;
  int write(std::string_view bytes) override {
    const std::string_view first = bytes.substr(0, k_page);
    if (orvane::write_all(k_standard_output, first) != 0) return errno;
    const std::string_view rest = bytes.substr(first.size());
    if (!rest.empty() && orvane::write_all(k_standard_output, rest) != 0) return errno;
    return 0;
  }

 private:
  static constexpr std::size_t k_page = 4096;
};

struct file_kind {
  // A regular file or a character device: read only as far as the snapshot
  // announces. Anything else (a pipe, a FIFO) is read to its end.
  bool read_as_file = false;
  // A character device, which may never end: even a form that maps every
  // byte reads it only as far as the snapshot announces.
  bool device = false;
  std::uint64_t size = 0;  // what a regular file says it holds: a hint, never a limit
};

file_kind kind_of(int fd) {
  file_kind kind;
  struct stat st;
  if (fstat(fd, &st) != 0) return kind;
  if (S_ISREG(st.st_mode)) {
    kind.read_as_file = true;
    kind.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  } else if (S_ISCHR(st.st_mode)) {
    // A device such as /dev/zero never ends: draining it would never stop.
    kind.read_as_file = true;
    kind.device = true;
  }
  return kind;
}

// A file's pieces from its descriptor. A pipe or a FIFO is read to its
// end, so that what writes it never finds it closed early.
class file_pieces final : public input_reader {
 public:
  file_pieces(int fd, file_kind kind) : input_reader(fd), kind_(kind) {}
  read_end read_rest() override { return kind_.read_as_file ? read_end::complete : skip_rest(); }
  read_end read_to_end(passed_bytes& passed) override {
    return kind_.device ? read_end::complete : input_reader::read_to_end(passed);
  }

 private:
  file_kind kind_;
};

// One run of the program over its inputs, in the form chosen once at start.
class run {
 public:
  explicit run(snapshot_output& form) : form_(form) {}

  int list_files(const std::vector<const char*>& files);

 private:
  // Hands the output on; says that standard output could not be written,
  // with the reason, when any write failed. Returns 0, or -1 then.
  int finish_output() {
    const int error = form_.finish();
    if (error == 0) return 0;
    report_message(form_, message_kind::error, "guidedump: error writing standard output: %s",
                   std::strerror(error));
    return -1;
  }

  // Ends the program with status after finishing the output: a failed
  // write of the output turns any status into the write error's.
  int finish(int status) { return finish_output() < 0 ? k_status_write_error : status; }

  // Ends the program after an input that cannot be opened or read. A form
  // that keeps messages keeps this one in that input's output, so it is
  // reported before the output is finished; the other forms finish their
  // output first.
  template <typename... Args>
  int fail_input(listed_format<std::type_identity_t<Args>...> format, Args... args) {
    if (form_.keeps_messages()) {
      report_message(form_, message_kind::error, format, args...);
      return finish(k_status_bad_file);
    }
    const int status = finish(k_status_bad_file);
    report_message(form_, message_kind::error, format, args...);
    return status;
  }

  // The status of a run that read every input: with --check, whether all
  // of them were whole and sound.
  int finish_run() { return finish(form_.damaged() ? k_status_damaged : k_status_ok); }

  snapshot_output& form_;
};

int run::list_files(const std::vector<const char*>& files) {
  if (files.empty()) {
    form_.begin_input("stdin");
    file_pieces in(k_standard_input, kind_of(k_standard_input));
    const int result = dump_stream(in, form_);
    form_.end_input();
    return result < 0 ? finish(k_status_bad_file) : finish_run();
  }

  for (std::size_t i = 0; i < files.size(); ++i) {
    const char* const name = files[i];
    orvane::unique_fd file(open(name, O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
      if (form_.keeps_messages()) {
        // The file gets an output of its own, whose error says why it is empty.
        form_.begin_input(name);
        form_.end_input();
      }
      return fail_input("Couldn't open %s", name);
    }
    // A file that opens but cannot be read (a directory, an I/O error)
    // leaves its block empty and closed, so the listing stays well formed,
    // and ends the program like a file that cannot be opened.
    form_.begin_input(name);
    const int read_error = dump_file(file.get(), form_);
    form_.end_input();
    file.close();
    if (read_error != 0) {
      if (read_error == ENOMEM) return fail_input("Not enough memory to read %s", name);
      return fail_input("Couldn't read %s: %s", name, std::strerror(read_error));
    }
    // Once the listing cannot be written, no further file is opened.
    if (i + 1 < files.size() && form_.flush() != 0) return finish(k_status_ok);
  }
  return finish_run();
}

// --help and --version: the text on standard output, status 0, or 1 when
// it cannot be written.
int print_text(message_sink& messages, const std::string& text) {
  if (orvane::write_all(k_standard_output, text) == 0) return k_status_ok;
  report_message(messages, message_kind::error, "guidedump: error writing standard output: %s",
                 std::strerror(errno));
  return k_status_write_error;
}

}  // namespace

int dump_file(int fd, snapshot_output& form) {
  const file_kind kind = kind_of(fd);
  file_pieces in(fd, kind);
  const parse_end end = dump_pieces(in, form, kind.size);
  if (end == parse_end::read_error) return in.error();
  return end == parse_end::out_of_memory ? ENOMEM : 0;
}

// The snapshot is read section by section, each section as large as the
// parser asks for, and handed on once the parser asks for no more. The input
// is read forward only, never measured or repositioned, so a pipe serves as
// well as a file.
int dump_stream(input_reader& in, snapshot_output& form) {
  guide_snapshot ss;
  form.parsing(ss);
  int status = 0;
  std::uint64_t read = 0;
  try {
    orvane::be_cursor no_section;
    std::int32_t asked = stream_step(no_section, ss, form);
    while (asked > 0) {
      const auto size = static_cast<std::size_t>(asked);
      const read_end end = in.read(size);
      read += in.bytes().size();
      if (end == read_end::read_error) {
        report_message(form, message_kind::error, "Couldn't read standard input: %s",
                       std::strerror(in.error()));
        status = -1;
        break;
      }
      if (end == read_end::out_of_memory) throw std::bad_alloc();
      if (end == read_end::input_ended) {
        // A partial section is never parsed.
        report_message(form, message_kind::error,
                       "Input ends inside the %s: %zu bytes needed, %zu read",
                       awaited_section(ss).c_str(), size, in.bytes().size());
        break;
      }
      orvane::be_cursor cursor(in.bytes());
      asked = stream_step(cursor, ss, form);
    }
    if (status == 0 && form.maps_bytes() &&
        hand_unparsed(form, ss, in, read) == read_end::read_error) {
      report_message(form, message_kind::error, "Couldn't read standard input: %s",
                     std::strerror(in.error()));
      status = -1;
    }
  } catch (const std::bad_alloc&) {
    report_message(form, message_kind::error, "Not enough memory to read the %s",
                   awaited_section(ss).c_str());
    status = -1;
  }
  in.release();
  form.snapshot(ss);
  release_snapshot(ss);
  return status;
}

int guidedump_main(int argc, char** argv) {
  standard_error_sink errors;
  const command_line cl = read_command_line(argc, argv);
  switch (cl.action) {
    case command_action::help:
      return print_text(errors, k_guidedump_help);
    case command_action::version:
      return print_text(errors, orvane::version_text("guidedump"));
    case command_action::usage_error:
      report_message(errors, message_kind::error, "guidedump: %s", cl.message.c_str());
      orvane::write_all(k_standard_error, k_guidedump_try_help);
      return k_status_usage;
    case command_action::run:
      break;
  }

  standard_output_sink out;
  const std::unique_ptr<snapshot_output> form =
      make_output(cl.form, out, system_local_time, errors, cl.variant);
  return run(*form).list_files(cl.files);
}

}  // namespace guidedump
