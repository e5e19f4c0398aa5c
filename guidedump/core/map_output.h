#pragma once
// The byte map as an output form (--map, --map=paths): every byte of each
// input in exactly one line, the parsed records field by field, each
// message at the record it was made in, and the bytes no record holds.

#include <cstdint>
#include <string_view>

#include "common/byte_sink.h"
#include "guidedump/core/map_writer.h"
#include "guidedump/core/output_buffer.h"
#include "guidedump/core/piece_source.h"
#include "guidedump/core/snapshot_output.h"

namespace guidedump {

class map_output final : public snapshot_output {
 public:
  // paths: the lines without their offset and size (--map=paths).
  map_output(orvane::byte_sink& out, bool paths, message_sink& next)
      : snapshot_output(next), buffer_(out), writer_(buffer_, !paths) {}
  void begin_input(const char* name) override;
  void parsing(const guide_snapshot& ss) override { parsing_ = &ss; }
  void unparsed(const passed_bytes& rest) override { rest_ = rest; }
  void snapshot(guide_snapshot& ss) override;
  void end_input() override { parsing_ = nullptr; }
  int flush() override { return buffer_.flush(); }
  bool maps_bytes() const override { return true; }

 private:
  // A soft check or a failure of the input being parsed is held for its
  // place in the map; notes are not about the bytes.
  void keep(message_kind kind, std::string_view line) override;

  output_buffer buffer_;
  map_writer writer_;
  const guide_snapshot* parsing_ = nullptr;
  passed_bytes rest_;
};

// A source that counts the bytes its reads gave.
class counted_source final : public piece_source {
 public:
  explicit counted_source(piece_source& in) : in_(in) {}
  read_end read(std::size_t size) override {
    const read_end end = in_.read(size);
    count_ += in_.bytes().size();
    return end;
  }
  std::span<const std::uint8_t> bytes() const override { return in_.bytes(); }
  read_end read_rest() override { return in_.read_rest(); }
  read_end read_to_end(passed_bytes& passed) override { return in_.read_to_end(passed); }
  void release() override { in_.release(); }
  std::uint64_t count() const { return count_; }

 private:
  piece_source& in_;
  std::uint64_t count_ = 0;
};

// For a form that maps every byte, once the parse of ss asks for no more:
// the bytes read after those the parse took (read bytes were read, the
// last of them still in in), then the rest of the input, handed to form.
// Returns how reading the rest ended.
read_end hand_unparsed(snapshot_output& form, const guide_snapshot& ss, piece_source& in,
                       std::uint64_t read);

}  // namespace guidedump
