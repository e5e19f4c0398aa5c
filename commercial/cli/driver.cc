// driver: the steps of a run: the options settled, the streams chosen
// and checked, the pass, and the report.
#include "commercial/cli/driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "commercial/cli/break_driver.h"
#include "commercial/cli/command_line.h"
#include "commercial/cli/index_stream.h"
#include "commercial/cli/named_files.h"
#include "commercial/cli/records_driver.h"
#include "commercial/core/exit_status.h"
#include "commercial/core/foreign_file.h"
#include "commercial/core/marking.h"
#include "commercial/core/pass_messages.h"
#include "commercial/core/pass_report.h"
#include "common/descriptor_io.h"
#include "common/version_text.h"

namespace commercial {

namespace {

// True when both descriptors lead to one regular file: writing the output
// from its start would then destroy records not yet read, so the file is
// edited in place instead.
bool same_regular_file(int input, int output) {
  struct stat in_stat;
  struct stat out_stat;
  if (fstat(input, &in_stat) != 0 || fstat(output, &out_stat) != 0) return false;
  return S_ISREG(out_stat.st_mode) && in_stat.st_dev == out_stat.st_dev &&
         in_stat.st_ino == out_stat.st_ino;
}

bool is_regular_file(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool is_pipe(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

// True when both descriptors lead to one pipe: the pass would read back its
// own output for ever.
bool same_pipe(int input, int output) {
  struct stat in_stat;
  struct stat out_stat;
  if (fstat(input, &in_stat) != 0 || fstat(output, &out_stat) != 0) return false;
  return S_ISFIFO(in_stat.st_mode) && in_stat.st_dev == out_stat.st_dev &&
         in_stat.st_ino == out_stat.st_ino;
}

// True when fd leads to the regular file the break list was read from.
bool is_list_file(const list_file& list, int fd) {
  struct stat st;
  if (!list.regular || fstat(fd, &st) != 0) return false;
  return static_cast<std::uint64_t>(st.st_dev) == list.device &&
         static_cast<std::uint64_t>(st.st_ino) == list.inode;
}

// Opens a file for reading without waiting for a writer when it is a FIFO,
// so that a pipe named for editing in place is refused at once; reads then
// wait for data as usual.
orvane::unique_fd open_without_waiting(const char* name) {
  orvane::unique_fd fd(open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  const int flags = fd.valid() ? fcntl(fd.get(), F_GETFL) : -1;
  if (flags >= 0) fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Closes the output; a close can report a write that failed late. An output
// not open for writing (a closed standard output, held by a read-only
// descriptor) fails as a write to it would, even when nothing was written.
int close_output(orvane::unique_fd& output) {
  const int flags = fcntl(output.get(), F_GETFL);
  if (output.close() != 0) return -1;
  if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) return 0;
  errno = EBADF;
  return -1;
}

int print_failure(orvane::message_sink& messages, const char* what, int error) {
  const std::string message = std::string(what) + ": " + std::strerror(error);
  return print_error(messages, message.c_str());
}

// --help and --version: the text on standard output, status 0, or a write
// error, status 1.
int print_text(const driver_streams& streams, const std::string& text) {
  if (orvane::write_all(streams.output, text) != 0) {
    return print_failure(*streams.messages, "Couldn't write output", errno);
  }
  return k_status_ok;
}

// The run of one command line: what the options named, the streams
// chosen, and the descriptors the run owns.
struct run_state {
  named_files files;
  int input = 0;
  std::string input_name = "(standard input)";
  int output = 1;
  bool in_place = false;
  bool listing = false;
  orvane::unique_fd file_to_read;
  orvane::unique_fd file_to_write;
};

// No status yet: the run goes on.
constexpr int k_go_on = -1;

// The files the options name, in option order, then the decision's own
// stop (getopt's diagnostic first), then --edl's list from standard input.
int settle_options(const command_line& line, const driver_streams& streams, run_state& run) {
  if (const file_stop stop = open_named_files(line, run.files);
      stop.action != command_action::run) {
    return print_error(*streams.messages, stop.message.c_str());
  }
  switch (line.action) {
    case command_action::run:
      break;
    case command_action::help:
      return print_usage(*streams.messages, nullptr);
    case command_action::long_help:
      return print_text(streams, k_help_text);
    case command_action::version:
      return print_text(streams, orvane::version_text("commercial"));
    case command_action::usage_error:
      print_refused_option(line);
      return print_usage_error(*streams.messages, line, line.message.c_str());
    case command_action::fatal_error:
      return print_error(*streams.messages, line.message.c_str());
  }
  if (const file_stop stop = read_standard_input_list(line, streams.input, run.files);
      stop.action != command_action::run) {
    return print_error(*streams.messages, stop.message.c_str());
  }
  return k_go_on;
}

// Where the records come from and go to, and every check on the pair,
// before anything is created, emptied or written; the first that fails
// is reported.
int choose_streams(const command_line& line, const driver_streams& streams, run_state& run) {
  named_files& files = run.files;
  if (line.operands.size() > 1) {
    return print_usage_error(*streams.messages, line,
                             "If input and output are separate files, must use -i and -o");
  }
  run.input = files.input.valid() ? files.input.get() : streams.input;
  if (files.input.valid()) run.input_name = line.input_name();
  run.output = files.output.valid() ? files.output.get() : streams.output;
  if (line.operands.size() == 1) {
    if (files.input.valid() || files.output.valid()) {
      return print_usage_error(*streams.messages, line,
                               "If you use -i or -o, use both or std{in,out}");
    }
    // The one file, opened twice: once to read, once to update in place.
    const std::string& name = line.operands.front();
    run.input_name = name;
    run.file_to_read = open_without_waiting(name.c_str());
    if (!run.file_to_read.valid()) {
      const std::string error = open_error(line, "Couldn't open file to read", name, errno);
      return print_error(*streams.messages, error.c_str());
    }
    run.input = run.file_to_read.get();
    // --list and --records only read the file.
    if (!line.list && !line.records) {
      if (is_pipe(run.file_to_read.get()))
        return print_error(*streams.messages, "A pipe cannot be edited in place");
      run.file_to_write = orvane::unique_fd(open(name.c_str(), O_RDWR | O_CLOEXEC));
      if (!run.file_to_write.valid()) {
        const std::string error = open_error(line, "Couldn't open file to write", name, errno);
        return print_error(*streams.messages, error.c_str());
      }
      run.output = run.file_to_write.get();
      run.in_place = true;
    }
  }
  if (const char* error = combination_error(line))
    return print_usage_error(*streams.messages, line, error);

  // Editing the list as if it were the index would rewrite the list's own
  // bytes; a dry run refuses it too, as the real run would.
  if (line.edl &&
      (is_list_file(files.edl_file, run.input) || is_list_file(files.edl_file, run.output))) {
    return print_error(*streams.messages, "The break list is the index file");
  }
  run.listing = prints_listing(line);
  if (!run.in_place && same_pipe(run.input, run.output)) {
    return print_error(*streams.messages, "Output is the input pipe");
  }
  if (!run.in_place && same_regular_file(run.input, run.output)) {
    // Appending to the file being read would chase its own output for ever.
    const int flags = fcntl(run.output, F_GETFL);
    if (flags >= 0 && (flags & O_APPEND) != 0) {
      return print_error(*streams.messages, "Output is the input file, opened for appending");
    }
    run.in_place = true;
  }
  // A listing on standard output would land in the index file itself.
  if (run.listing && same_regular_file(run.input, streams.output)) {
    return print_error(*streams.messages,
                       "Standard output is the index file; the listing would overwrite it");
  }
  return k_go_on;
}

// The pass, from the first block on: a file that is plainly no index is
// refused before anything is created, emptied or written; then an -o left
// to be created is created, an -o file emptied, and the records marked.
int run_pass(const command_line& line, const driver_streams& streams, run_state& run,
             break_pass_result& result, int& marked) {
  // In place, each record goes back to the offset it was read from, which
  // for standard input is wherever its position stood.
  // --records=summary may read the records again from there.
  std::uint64_t start_offset = 0;
  if (run.in_place || line.records) {
    const off_t position = lseek(run.input, 0, SEEK_CUR);
    if (position > 0) start_offset = static_cast<std::uint64_t>(position);
  }
  // The records are read once, from start to end: the kernel may read
  // ahead further (a descriptor that is no file refuses the advice).
  posix_fadvise(run.input, 0, 0, POSIX_FADV_SEQUENTIAL);
  index_input records_in(run.input, start_offset);
  const foreign_kind kind = recognise_foreign_file(records_in.peek(k_foreign_head_size));
  if (kind != foreign_kind::none) {
    orvane::report_lines(*streams.messages, orvane::message_kind::error,
                         foreign_file_error(run.input_name, kind));
    return k_status_failed;
  }

  named_files& files = run.files;
  if (!files.output_to_create.empty()) {
    const std::string name = files.output_to_create;
    if (open_output_file(files) != 0) {
      const std::string error = open_error(line, "Couldn't open output file", name, errno);
      return print_error(*streams.messages, error.c_str());
    }
    run.output = files.output.get();
  }
  if (!line.dry_run && !run.in_place && files.output.valid() && is_regular_file(run.output) &&
      ftruncate(run.output, 0) != 0) {
    return print_failure(*streams.messages, "Couldn't empty output file", errno);
  }

  marking_options window;
  window.start = line.start_given ? line.start : 0;
  window.end = line.end_given ? line.end : 0xFFFFFFFFu;
  window.add = line.add;
  window.mask = line.mask;
  index_output records_out =
      run.in_place ? index_output::in_place(run.output) : index_output::stream(run.output);
  if (line.edl) report_break_list_notes(line.edl_name, files.breaks, *streams.messages);
  orvane::descriptor_sink listing_sink(streams.output);
  marked = line.records ? run_records_pass(line, run.input, start_offset, records_in, listing_sink,
                                           *streams.messages, result)
                        : run_marking_pass(line, files.breaks, window, records_in, records_out,
                                           listing_sink, *streams.messages, result);
  return k_go_on;
}

// Closes the output (a close can report a write that failed late), then
// the pass's failure, the close's, or the warning on a partial record.
int report(const driver_streams& streams, run_state& run, const break_pass_result& result,
           int marked) {
  // A listing went to standard output; an output it left unwritten closes
  // with its owner.
  const int output = run.listing ? streams.output : run.output;
  orvane::unique_fd written(output);
  if (output == run.files.output.get()) run.files.output.release();
  if (output == run.file_to_write.get()) run.file_to_write.release();
  const int closed = close_output(written);
  const int close_error = errno;

  if (report_pass_failure(marked, result, *streams.messages)) return k_status_failed;
  if (closed != 0) return print_failure(*streams.messages, "Couldn't write output", close_error);
  report_fragment(result,
                  run.listing    ? fragment_fate::ignored
                  : run.in_place ? fragment_fate::left_unchanged
                                 : fragment_fate::copied_unchanged,
                  *streams.messages);
  return k_status_ok;
}

}  // namespace

int print_usage(orvane::message_sink& messages, const char* message) {
  std::string text;
  if (message != nullptr) text = std::string("*** ERROR: ") + message + "\n\n";
  const auto kind = message != nullptr ? orvane::message_kind::error : orvane::message_kind::note;
  orvane::report_lines(messages, kind, text + k_usage_text);
  return message != nullptr ? k_status_failed : k_status_ok;
}

int print_usage_error(orvane::message_sink& messages, const command_line& line,
                      const char* message) {
  if (!line.long_options) return print_usage(messages, message);
  // getopt's own diagnostic, printed already, stands for an empty message.
  std::string text = *message != '\0' ? error_message(message) : std::string();
  orvane::report_lines(messages, orvane::message_kind::error, text + k_try_help_text);
  return k_status_failed;
}

int print_error(orvane::message_sink& messages, const char* message) {
  orvane::report_lines(messages, orvane::message_kind::error, error_message(message));
  return k_status_failed;
}

int run_commercial(int argc, char** argv, const driver_streams& streams) {
  const command_line line = parse_command_line(argc, argv);
  run_state run;
  if (const int status = settle_options(line, streams, run); status != k_go_on) return status;
  if (const int status = choose_streams(line, streams, run); status != k_go_on) return status;
  break_pass_result result;
  int marked = 0;
  if (const int status = run_pass(line, streams, run, result, marked); status != k_go_on)
    return status;
  return report(streams, run, result, marked);
}

}  // namespace commercial
