#pragma once
// The output forms: the listing, JSON, XMLTV and --check, each a
// snapshot_output; and a snapshot read, from pieces or from memory, and
// run through a form.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/byte_sink.h"
#include "guidedump/core/guide.h"
#include "guidedump/core/json_writer.h"
#include "guidedump/core/local_time.h"
#include "guidedump/core/null_writer.h"
#include "guidedump/core/output_buffer.h"
#include "guidedump/core/piece_source.h"
#include "guidedump/core/snapshot_output.h"
#include "guidedump/core/text_writer.h"
#include "guidedump/core/xmltv_writer.h"

namespace guidedump {

// The labelled listing of every input, in local time: the shell's zone
// stays the same while a listing is written.
class listing_output final : public snapshot_output {
 public:
  listing_output(orvane::byte_sink& out, local_time_function local_time, message_sink& next)
      : snapshot_output(next), buffer_(out), writer_(buffer_, local_time, true) {}
  void begin_input(const char* name) override { writer_.open_input(name); }
  void snapshot(guide_snapshot& ss) override;
  void end_input() override { writer_.close_input(); }
  int flush() override { return writer_.flush(); }

 private:
  output_buffer buffer_;
  text_writer writer_;
};

// One JSON object per input, which keeps the input's messages.
class json_output final : public snapshot_output {
 public:
  json_output(orvane::byte_sink& out, message_sink& next)
      : snapshot_output(next), buffer_(out), writer_(buffer_) {}
  void begin_input(const char* name) override { writer_.open_input(name); }
  void snapshot(guide_snapshot& ss) override;
  void end_input() override { writer_.close_input(); }
  int flush() override { return writer_.flush(); }
  bool keeps_messages() const override { return true; }

 private:
  void keep(message_kind kind, std::string_view line) override { writer_.keep_message(kind, line); }

  output_buffer buffer_;
  json_writer writer_;
};

// One XMLTV document for all inputs, written when the run finishes,
// whatever ended it, so that it holds every input read so far.
class xmltv_output final : public snapshot_output {
 public:
  xmltv_output(orvane::byte_sink& out, message_sink& next) : snapshot_output(next), buffer_(out) {}
  void begin_input(const char*) override {}
  void snapshot(guide_snapshot& ss) override { writer_.collect(ss); }
  void end_input() override {}
  int flush() override { return buffer_.flush(); }
  int finish() override;

 private:
  output_buffer buffer_;
  xmltv_writer writer_;
  bool written_ = false;
};

// No listing: only the messages, those of each input after a line of its
// name ("NAME:"), since no block says which input they are about; and
// whether any says that an input is damaged (a soft check, an input cut
// short, a section refused: a warning or an error; a note is normal data).
// An input that cannot be read ends the run with a status of its own.
class check_output final : public snapshot_output {
 public:
  explicit check_output(message_sink& next) : snapshot_output(next) {}
  void begin_input(const char* name) override;
  void snapshot(guide_snapshot& ss) override;
  void end_input() override { reading_ = false; }
  int flush() override { return 0; }
  bool damaged() const override { return damaged_; }

 private:
  void keep(message_kind kind, std::string_view) override;

  null_writer writer_;
  bool damaged_ = false;
  std::string input_;     // the name of the input being read
  bool reading_ = false;  // between begin_input and end_input
  bool named_ = false;    // the input's name line is out
};

// File mode's reading of one input: a whole snapshot parsed from in
// (size_hint as for parse_snapshot), the source's rest read when it must be
// and its pieces freed, then the snapshot handed to form and released.
// Returns how the parse ended, read_error also when reading the rest
// failed; after read_error nothing of the input reaches form.
parse_end dump_pieces(piece_source& in, snapshot_output& form, std::uint64_t size_hint);

// A whole snapshot in memory, named name, parsed and handed to form as
// file mode does it. Returns 0, or -1 when the snapshot did not parse
// whole (reported to form).
int dump_input(snapshot_output& form, const char* name, std::span<const std::uint8_t> bytes);

}  // namespace guidedump
