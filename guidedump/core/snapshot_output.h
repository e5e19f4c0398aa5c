#pragma once
// The output form of a run: what becomes of each input and each parsed
// snapshot, and of every message. The shell chooses one form at start
// (output_forms.h) and hands it every input in turn; the parsers report
// their messages to it, since it is a message sink.

#include <string_view>

#include "guidedump/core/messages.h"
#include "guidedump/core/piece_source.h"
#include "guidedump/core/records.h"

namespace guidedump {

class snapshot_output : public message_sink {
 public:
  // next: where every message goes on, once the output written before it
  // has been handed out (standard error, in the program), so that output
  // and messages keep their reading order when both go to one terminal.
  explicit snapshot_output(message_sink& next) : next_(next) {}

  // One input: a file named on the command line, or standard input.
  virtual void begin_input(const char* name) = 0;
  // A snapshot of the input, parsed as far as it could be. May take the
  // snapshot's arrays, which the form then owns.
  virtual void snapshot(guide_snapshot& ss) = 0;
  virtual void end_input() = 0;

  // A message of the current input, or of the run. A failed write of the
  // output is remembered, and flush and finish report it.
  void report(message_kind kind, std::string_view line) final {
    keep(kind, line);
    flush();
    next_.report(kind, line);
  }

  // Hands everything written so far to the byte sink. Returns 0, or the
  // error number of the first write that failed.
  virtual int flush() = 0;
  // Ends the run: writes what the form kept for the end, then flushes.
  virtual int finish() { return flush(); }

  // Whether the form writes an input's messages into its output (JSON), so
  // that the message that ends a run at an input must come before finish.
  virtual bool keeps_messages() const { return false; }
  // Whether a message said that an input is damaged (--check).
  virtual bool damaged() const { return false; }

  // Whether the form shows every byte of an input, parsed or not (--map):
  // the input is then read to its end, unless it is a device, and the form
  // is told of the bytes that the parse did not take.
  virtual bool maps_bytes() const { return false; }
  // The snapshot about to be parsed, which the form may look at while the
  // parse reports its messages, until snapshot() hands it over.
  virtual void parsing(const guide_snapshot&) {}
  // The bytes after those that the parse took, before snapshot().
  virtual void unparsed(const passed_bytes&) {}

 protected:
  // What the form keeps of a message before it goes on.
  virtual void keep(message_kind, std::string_view) {}
  // A message of the form's own, sent on where every message goes.
  template <typename... Args>
  void pass_on(message_kind kind, listed_format<std::type_identity_t<Args>...> format,
               Args... args) {
    report_message(next_, kind, format, args...);
  }

 private:
  message_sink& next_;
};

}  // namespace guidedump
