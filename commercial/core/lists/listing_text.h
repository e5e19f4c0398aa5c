#pragma once
// listing_text: what the writers of --list's forms share: the text, handed
// to a byte sink in blocks; numbers padded to a width; whole frames of a
// time at a rate; and the runs of an index as breaks in a list's unit.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commercial/core/frame_rate.h"
#include "commercial/core/time_span.h"
#include "common/byte_sink.h"

namespace commercial {

__extension__ typedef __int128 listing_i128;

inline constexpr std::int64_t k_listing_nanoseconds_per_second = 1000000000;

// The text of a listing, written to its sink a block at a time.
class listing_text {
 public:
  explicit listing_text(orvane::byte_sink& sink) : sink_(sink) { text_.reserve(k_block + 256); }

  std::string& text() { return text_; }
  // Writes the text once a block of it is held.
  void flush_if_full() {
    if (text_.size() >= k_block) flush();
  }
  // Writes the text held. Returns 0, or the error number of the first
  // write that failed; after one nothing more is written.
  int flush();

 private:
  static constexpr std::size_t k_block = std::size_t{1} << 16;
  orvane::byte_sink& sink_;
  std::string text_;
  int error_ = 0;
};

// One form's writer of --list, made by its row of k_list_writers.
class list_writer {
 public:
  virtual ~list_writer() = default;
  // The next break, in the index's order: its first and last record's
  // offsets from record 1, in nanoseconds.
  virtual void add_break(listing_text& out, std::int64_t first, std::int64_t last) = 0;
  // The end of the listing: end is the last record's offset.
  virtual void finish(listing_text& out, std::int64_t end) = 0;
};

// Makes a form's writer, with what comes before the first break written
// to text; rate is --fps, if any.
using make_list_writer = std::unique_ptr<list_writer> (*)(std::string& text,
                                                          const std::optional<frame_rate>& rate);

// The writer of a form that counts frames or milliseconds: it holds the
// breaks until the end, then writes them in time order.
class held_list_writer : public list_writer {
 public:
  void add_break(listing_text& out, std::int64_t first, std::int64_t last) override;
  void finish(listing_text& out, std::int64_t end) final;

 protected:
  // The breaks sorted by their first record.
  virtual void write(const std::vector<time_span>& breaks, listing_text& out, std::int64_t end) = 0;

 private:
  std::vector<time_span> held_;
};

// value / divisor, rounded down or up; divisor above 0.
inline listing_i128 divided(listing_i128 value, listing_i128 divisor, bool round_up) {
  listing_i128 quotient = value / divisor;
  const listing_i128 remainder = value % divisor;
  if (remainder != 0 && (remainder > 0) == round_up) quotient += round_up ? 1 : -1;
  return quotient;
}

// The whole frames at rate in nanoseconds, rounded down or up.
inline listing_i128 frames_in(std::int64_t nanoseconds, const frame_rate& rate, bool round_up) {
  return divided(static_cast<listing_i128>(nanoseconds) * static_cast<listing_i128>(rate.numerator),
                 static_cast<listing_i128>(rate.denominator) * k_listing_nanoseconds_per_second,
                 round_up);
}

// Digits of value, at least width of them, fill (zeros) in front.
void append_padded(std::string& text, std::uint64_t value, std::size_t width, char fill = '0');

// The breaks of runs sorted by their first record, in a list's unit:
// unit(run) gives the run's start and end there. A run that starts before
// the break before it ends joins that break: the unit cannot tell them
// apart, and the readers of VDR marks and of chapters refuse a mark that
// lies before the one before it. Calls write(start, end) for each break.
template <typename Unit, typename Write>
void write_in_units(const std::vector<time_span>& runs, Unit unit, Write write) {
  if (runs.empty()) return;
  auto current = unit(runs.front());
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const auto next = unit(runs[i]);
    if (next.first < current.second) {
      current.second = std::max(current.second, next.second);
      continue;
    }
    write(current.first, current.second);
    current = next;
  }
  write(current.first, current.second);
}

}  // namespace commercial
