/*
 * Drives the map writer for one input at a time. Messages are held at their offsets only while a
 * parse is set, hand_unparsed leaves the bytes after the parse in rest_, and snapshot then writes
 * the map and clears both.
 */
#include "guidedump/core/map_output.h"

#include "guidedump/core/snapshot_map.h"

namespace guidedump {

void map_output::begin_input(const char* name) {
  writer_.open_input(name);
  parsing_ = nullptr;
  rest_ = passed_bytes{};
}

void map_output::snapshot(guide_snapshot& ss) {
  map_snapshot(writer_, ss, rest_);
  parsing_ = nullptr;
  rest_ = passed_bytes{};
}

void map_output::keep(message_kind kind, std::string_view line) {
  if (parsing_ == nullptr || kind == message_kind::note) return;
  writer_.hold_message(message_offset(*parsing_, line), line);
}

read_end hand_unparsed(snapshot_output& form, const guide_snapshot& ss, piece_source& in,
                       std::uint64_t read) {
  passed_bytes rest;
  const std::span<const std::uint8_t> last = in.bytes();
  const std::uint64_t last_at = read - last.size();
  const std::uint64_t parsed = parsed_size(ss);
  if (parsed < read) {
    // The parse never stops short of the last piece it was given.
    const std::uint64_t from = parsed > last_at ? parsed : last_at;
    // With read 100, 30 last bytes and parsed 60, last_at and from are 70: ten bytes are only
    // counted and all 30 are added.
    rest.count = from - parsed;
    rest.add(last.subspan(static_cast<std::size_t>(from - last_at)));
  }
  const read_end end = in.read_to_end(rest);
  form.unparsed(rest);
  return end;
}

}  // namespace guidedump
