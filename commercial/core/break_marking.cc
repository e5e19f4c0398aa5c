// break_marking: the pass of break lists, listings and dry runs.
#include "commercial/core/break_marking.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <vector>

#include "commercial/core/break_table.h"
#include "commercial/core/index_record.h"

namespace commercial {

namespace {

// Finds whether a record's offset lies in a break. Offsets fall into
// stretches that share the answer: a break itself, or the gap between two
// breaks. The finder keeps the stretch of the last offset and the one
// before it, so that rising offsets and offsets that jump back and forth
// between two places cost a comparison or two; any other offset finds its
// stretch by a short walk forward or, failing that, in the table (made at
// the first such offset). Where most offsets need the table, the pass asks
// it about every record instead (scattered), which costs the same whatever
// the order of the time stamps.
struct break_finder {
  // Offsets in [low, high] all lie in break index (inside) or all lie in
  // the gap before it (index: the first break after the gap).
  struct stretch {
    std::int64_t low = std::numeric_limits<std::int64_t>::max();  // empty until the first search
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    std::size_t index = 0;
    bool inside = false;
    bool holds(std::int64_t offset) const { return offset >= low && offset <= high; }
  };

  explicit break_finder(std::span<const time_span> spans) : breaks(spans) {}

  // Makes current the stretch that holds the offset. Returns whether it
  // was neither of the two kept. Turning from one to the other flips an
  // index: a swap of the stretches themselves stalls on its own stores.
  bool locate(std::int64_t offset) {
    if (kept[now ^ 1].holds(offset)) {
      now ^= 1;
      return false;
    }
    const stretch found = stretch_at(first_ending_at_or_after(offset), offset);
    now ^= 1;
    kept[now] = found;
    return true;
  }

  const stretch& current() const { return kept[now]; }

  const break_table& table() {
    if (!table_) table_.emplace(breaks);
    return *table_;
  }

  // The first break that does not end before the offset: a few steps
  // forward from the current stretch, else through the buckets.
  std::size_t first_ending_at_or_after(std::int64_t offset) {
    constexpr std::size_t k_steps = 2;
    if (offset > current().high) {
      std::size_t from = current().index;
      for (std::size_t step = 0; step < k_steps && from < breaks.size(); ++step, ++from) {
        if (breaks[from].last >= offset) return from;
      }
      if (from == breaks.size()) return from;
    }
    return table().first_ending_at_or_after(offset);
  }

  // The stretch around the offset, given the first break that does not
  // end before it.
  stretch stretch_at(std::size_t index, std::int64_t offset) const {
    stretch s;
    s.index = index;
    if (index < breaks.size() && breaks[index].first <= offset) {
      s.low = breaks[index].first;
      s.high = breaks[index].last;
      s.inside = true;
    } else {
      // The break before ends below the offset, the one at index starts
      // above it: neither bound overflows.
      s.low = index > 0 ? breaks[index - 1].last + 1 : std::numeric_limits<std::int64_t>::min();
      s.high = index < breaks.size() ? breaks[index].first - 1 : std::numeric_limits<std::int64_t>::max();
    }
    return s;
  }

  std::span<const time_span> breaks;
  stretch kept[2];  // the current stretch, kept[now], and the one before it
  std::size_t now = 0;
  // Whether the pass asks the table about every record (for how many
  // more windows), and what it has seen since it last chose.
  bool scattered = false;
  std::size_t windows_left = 0;
  std::size_t seen = 0;
  std::size_t misses = 0;  // records whose stretch was located

 private:
  std::optional<break_table> table_;
};

// What the pass keeps from one block to the next.
struct pass_state {
  std::uint64_t record_number = 0;
  std::uint64_t base_time = 0;       // record 1's time stamp
  bool in_run = false;               // the previous record was marked
  std::int64_t run_first = 0;
  std::int64_t run_last = 0;
  std::int64_t last_offset = 0;
  std::uint64_t changed = 0;
  std::uint64_t backwards_record = 0;  // where a run was first cut short
};

constexpr std::size_t k_flag_offset = 1;
// Records between two choices of how to find the breaks, the share of
// them (one in so many) that makes the pass choose the table, and the
// windows it then stays with it.
constexpr std::size_t k_window = 256;
constexpr std::size_t k_scattered = 8;
constexpr std::size_t k_retry = 256;
// How far ahead (in bytes) the table is asked to fetch a record's bucket.
constexpr std::size_t k_ahead = 16 * k_index_record_size;

// The record's offset from record 1; record 1 sets the base.
std::int64_t record_offset(const std::uint8_t* bytes, std::uint64_t n, pass_state& state) {
  orvane::be_cursor time(bytes + k_index_timestamp_offset, 8);
  const std::uint64_t timestamp = get_u64(time);
  if (n == 1) state.base_time = timestamp;
  return static_cast<std::int64_t>(timestamp - state.base_time);
}

// Record n with flag_after after the change, for the listing.
void list_record(std::uint8_t flag_after, std::int64_t offset, std::uint64_t n, pass_state& state,
                 const break_pass_options& options, break_listing& listing) {
  if ((flag_after & options.listed_bits) != 0) {
    // A run holds rising times only, so that no listed break ends before
    // it starts: a time below the one before starts a run of its own.
    if (state.in_run && offset < state.run_last) {
      listing.add_run(state.run_first, state.run_last);
      state.in_run = false;
      if (state.backwards_record == 0) state.backwards_record = n;
    }
    if (!state.in_run) state.run_first = offset;
    state.run_last = offset;
    state.in_run = true;
  } else if (state.in_run) {
    listing.add_run(state.run_first, state.run_last);
    state.in_run = false;
  }
}

// --list: only the flag bytes are read, and the time stamps of the records
// in runs and of the block's last record.
void list_block(std::span<std::uint8_t> block, pass_state& state, const break_pass_options& options,
                break_listing& listing) {
  constexpr std::size_t k_group = 8 * k_index_record_size;
  std::uint64_t n = state.record_number;
  for (std::size_t at = 0; at < block.size(); at += k_index_record_size, ++n) {
    if (n == 0) continue;  // record 0: never listed
    // Outside a run, eight unmarked records at a time pass at the cost of
    // one test.
    while (!state.in_run && n >= 2 && at + k_group <= block.size()) {
      const std::uint8_t* const group = block.data() + at + k_flag_offset;
      const auto flags = static_cast<std::uint8_t>(group[0] | group[32] | group[64] | group[96] | group[128] |
                                                   group[160] | group[192] | group[224]);
      if ((flags & options.listed_bits) != 0) break;
      at += k_group;
      n += 8;
    }
    if (at >= block.size()) break;
    const std::uint8_t* const bytes = block.data() + at;
    if (n == 1) record_offset(bytes, n, state);
    if ((bytes[k_flag_offset] & options.listed_bits) != 0 || state.in_run) {
      list_record(bytes[k_flag_offset], record_offset(bytes, n, state), n, state, options, listing);
    }
  }
  if (n >= 2) state.last_offset = record_offset(block.data() + block.size() - k_index_record_size, n - 1, state);
  state.record_number = n;
}

// Marks (and lists) the records of one block where they lie, and sends
// each run of changed records to an in-place output. Returns 0, or -1 with
// errno set when a write failed.
int mark_block(std::span<std::uint8_t> block, std::uint64_t block_offset, pass_state& state, break_finder& finder,
               const break_pass_options& options, index_output* output, break_listing* listing) {
  const bool rewrites = output != nullptr && output->is_in_place();
  const auto set_inside = options.mode == break_mode::remove ? std::uint8_t{0} : options.bits;
  const auto clear_inside = options.mode == break_mode::remove ? options.bits : std::uint8_t{0};
  const auto clear_outside = options.mode == break_mode::replace ? options.bits : std::uint8_t{0};
  // Outside the breaks, only --replace and a listing look at the flag.
  const bool plain_outside = clear_outside == 0 && listing == nullptr;
  // Changed records side by side go back in one write.
  std::optional<changed_runs> runs;
  if (rewrites) runs.emplace(block, block_offset, *output);
  // The number of the block's first record.
  const std::uint64_t block_first = state.record_number;
  // One record that the shortcut did not settle. Returns 0, or -1 when a
  // write failed.
  auto step = [&](std::size_t at, std::int64_t offset, bool inside) {
    std::uint8_t* const bytes = block.data() + at;
    const std::uint8_t flag = bytes[k_flag_offset];
    const std::uint8_t flag_after = inside ? static_cast<std::uint8_t>((flag | set_inside) & ~clear_inside)
                                           : static_cast<std::uint8_t>(flag & ~clear_outside);
    if (listing != nullptr) {
      list_record(flag_after, offset, block_first + at / k_index_record_size, state, options, *listing);
    }
    if (flag_after == flag) return 0;
    bytes[k_flag_offset] = flag_after;
    ++state.changed;
    return rewrites ? runs->add(at, k_index_record_size) : 0;
  };

  std::size_t at = 0;
  // Record 0 is never changed or listed; record 1 sets the base time.
  for (; at < block.size() && state.record_number < 2; at += k_index_record_size) {
    if (state.record_number++ == 0) continue;
    const std::int64_t offset = record_offset(block.data() + at, 1, state);
    finder.locate(offset);
    if (step(at, offset, finder.current().inside) != 0) return -1;
  }
  const std::size_t head_end = at;
  std::vector<std::uint8_t> flags_after;  // made where the table is first asked
  // The offset of record `at`.
  auto offset_at = [&](std::size_t record) {
    orvane::be_cursor time(block.data() + record + k_index_timestamp_offset, 8);
    return static_cast<std::int64_t>(get_u64(time) - state.base_time);
  };
  while (at < block.size()) {
    // Every k_window records the pass chooses again whether to go by the
    // stretches or ask the table about every record.
    const std::size_t end = std::min(block.size(), at + (k_window - finder.seen) * k_index_record_size);
    finder.seen += (end - at) / k_index_record_size;
    if (!finder.scattered) {
      // The current stretch, kept in registers.
      std::int64_t low = finder.current().low;
      std::int64_t high = finder.current().high;
      bool inside = finder.current().inside;
      for (; at < end; at += k_index_record_size) {
        const std::int64_t offset = offset_at(at);
        if (offset < low || offset > high) {
          if (finder.locate(offset)) ++finder.misses;
          low = finder.current().low;
          high = finder.current().high;
          inside = finder.current().inside;
        }
        if (!inside && plain_outside) continue;
        if (step(at, offset, inside) != 0) return -1;
      }
    } else {
      // A local base and count, not the state's, so that the loop stores
      // no more than flags.
      const break_table& table = finder.table();
      const std::uint64_t base_time = state.base_time;
      std::uint64_t changed = 0;
      auto offset_of = [&](std::size_t record) {
        orvane::be_cursor time(block.data() + record + k_index_timestamp_offset, 8);
        return static_cast<std::int64_t>(get_u64(time) - base_time);
      };
      // Each flag after the change, outside then inside a break: looked up,
      // as a branch on inside would be mispredicted.
      if (flags_after.empty()) {
        flags_after.resize(512);
        for (unsigned flag = 0; flag < 256; ++flag) {
          flags_after[flag] = static_cast<std::uint8_t>(flag & ~clear_outside);
          flags_after[256 + flag] = static_cast<std::uint8_t>((flag | set_inside) & ~clear_inside);
        }
      }
      for (; at < end; at += k_index_record_size) {
        if (at + k_ahead < block.size()) table.prefetch(offset_of(at + k_ahead));
        const std::int64_t offset = offset_of(at);
        const bool inside = table.in_break(offset);
        const std::uint8_t flag = block[at + k_flag_offset];
        const std::uint8_t flag_after = flags_after[(inside ? 256U : 0U) | flag];
        if (listing == nullptr && !rewrites) {
          // Nothing to hand on: the flag is stored and counted whether or
          // not it changed, as a branch on the change would be mispredicted.
          block[at + k_flag_offset] = flag_after;
          changed += flag_after != flag ? 1 : 0;
          continue;
        }
        // Only a change or a listing needs the step.
        if (flag_after == flag && listing == nullptr) continue;
        if (step(at, offset, inside) != 0) return -1;
      }
      state.changed += changed;
    }
    if (finder.seen < k_window) break;
    // Scattered when more than one record in k_scattered needed a stretch
    // the finder did not keep; once scattered, every k_retry windows one
    // goes by the stretches again, to see whether they serve once more.
    if (finder.scattered) {
      finder.scattered = --finder.windows_left != 0;
    } else if (finder.misses * k_scattered > k_window) {
      finder.scattered = true;
      finder.windows_left = k_retry;
    }
    finder.seen = 0;
    finder.misses = 0;
  }
  state.record_number += (block.size() - head_end) / k_index_record_size;
  // The offset of the block's last record, where a listing's chapters end.
  if (state.record_number >= 2) {
    state.last_offset = record_offset(block.data() + block.size() - k_index_record_size, 2, state);
  }
  return rewrites ? runs->flush() : 0;
}

}  // namespace

int run_break_pass(index_input& input, index_output* output, const break_pass_options& options,
                   break_listing* listing, break_pass_result& result) {
  result = break_pass_result{};
  pass_state state;
  break_finder finder(options.breaks);
  auto finish = [&](int status) {
    result.records = state.record_number;
    result.changed = state.changed;
    result.last_offset = state.last_offset;
    result.backwards_record = state.backwards_record;
    return status;
  };
  auto write_failed = [&]() {
    result.failure = marking_failure::write;
    result.error = errno;
    return finish(-1);
  };
  for (;;) {
    const std::span<std::uint8_t> block = input.next_records();
    if (block.empty()) break;
    if (options.mode == break_mode::keep) {
      if (listing != nullptr) {
        list_block(block, state, options, *listing);
      } else {
        state.record_number += block.size() / k_index_record_size;
      }
    } else if (mark_block(block, input.records_offset(), state, finder, options, output, listing) != 0) {
      return write_failed();
    }
    if (output != nullptr && output->write_block(block) != 0) return write_failed();
  }
  const std::span<std::uint8_t> fragment = input.fragment();
  result.fragment_bytes = fragment.size();
  // A trailing partial record is no record: it goes out exactly as it came.
  if (output != nullptr && output->write_block(fragment) != 0) return write_failed();
  if (input.error() != 0) {
    result.failure = marking_failure::read;
    result.error = input.error();
    return finish(-1);
  }
  if (listing != nullptr && state.in_run) listing->add_run(state.run_first, state.run_last);
  return finish(0);
}

}  // namespace commercial
