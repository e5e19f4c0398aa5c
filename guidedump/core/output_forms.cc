/*
 * Runs one input through a form: its bytes are parsed into a snapshot, with the form taking the
 * messages, and the snapshot is then handed over for printing. dump_input puts begin_input and
 * end_input around this, while a caller of dump_pieces makes those calls itself.
 */
#include "guidedump/core/output_forms.h"

#include "guidedump/core/guide.h"
#include "guidedump/core/guide_dump.h"
#include "guidedump/core/map_output.h"

namespace guidedump {

void listing_output::snapshot(guide_snapshot& ss) { dump_snapshot(writer_, ss); }

void json_output::snapshot(guide_snapshot& ss) { dump_snapshot(writer_, ss); }

int xmltv_output::finish() {
  // A second finish only flushes, so the document is not written twice.
  if (!written_) {
    writer_.write_document(buffer_);
    written_ = true;
  }
  return buffer_.flush();
}

void check_output::begin_input(const char* name) {
  input_ = name;
  reading_ = true;
  named_ = false;
}

void check_output::snapshot(guide_snapshot& ss) { dump_snapshot(writer_, ss); }

// begin_input does not reset damaged_, so one warning marks the whole run.
void check_output::keep(message_kind kind, std::string_view) {
  if (kind == message_kind::warning || kind == message_kind::error) damaged_ = true;
  if (reading_ && !named_) {
    named_ = true;
    pass_on(message_kind::note, "%s:", input_.c_str());
  }
}

parse_end dump_pieces(piece_source& in, snapshot_output& form, std::uint64_t size_hint) {
  guide_snapshot ss;
  form.parsing(ss);
  counted_source counted(in);
  const bool maps = form.maps_bytes();
  parse_end end =
      parse_snapshot(maps ? static_cast<piece_source&>(counted) : in, ss, form, size_hint);
  if (end == parse_end::complete || end == parse_end::failed) {
    const read_end rest = maps ? hand_unparsed(form, ss, in, counted.count()) : in.read_rest();
    if (rest == read_end::read_error) end = parse_end::read_error;
  }
  in.release();
  // A failed parse still gets here, so an input cut short prints what was read of it.
  if (end != parse_end::read_error) form.snapshot(ss);
  release_snapshot(ss);
  return end;
}

int dump_input(snapshot_output& form, const char* name, std::span<const std::uint8_t> bytes) {
  form.begin_input(name);
  memory_source in(bytes);
  const parse_end end = dump_pieces(in, form, bytes.size());
  form.end_input();
  return end == parse_end::complete ? 0 : -1;
}

}  // namespace guidedump
