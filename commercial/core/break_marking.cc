// break_marking: the pass of break lists, listings and dry runs.
#include "commercial/core/break_marking.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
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
  const stretch& other() const { return kept[now ^ 1]; }

  // Makes the other stretch current.
  void turn() { now ^= 1; }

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
      s.high = index < breaks.size() ? breaks[index].first - 1
                                     : std::numeric_limits<std::int64_t>::max();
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
  std::uint64_t base_time = 0;  // record 1's time stamp
  bool in_run = false;          // the previous record was marked
  std::int64_t run_first = 0;
  std::int64_t run_last = 0;
  std::int64_t last_offset = 0;
  std::uint64_t changed = 0;
  std::uint64_t backwards_record = 0;  // where a run was first cut short
};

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
      const std::uint8_t* const group = block.data() + at + k_index_flag_offset;
      constexpr std::size_t k_stride = k_index_record_size;
      const auto flags = static_cast<std::uint8_t>(
          group[0] | group[k_stride] | group[2 * k_stride] | group[3 * k_stride] |
          group[4 * k_stride] | group[5 * k_stride] | group[6 * k_stride] | group[7 * k_stride]);
      if ((flags & options.listed_bits) != 0) break;
      at += k_group;
      n += 8;
    }
    if (at >= block.size()) break;
    const std::uint8_t* const bytes = block.data() + at;
    if (n == 1) record_offset(bytes, n, state);
    if ((bytes[k_index_flag_offset] & options.listed_bits) != 0 || state.in_run) {
      list_record(bytes[k_index_flag_offset], record_offset(bytes, n, state), n, state, options,
                  listing);
    }
  }
  if (n >= 2)
    state.last_offset =
        record_offset(block.data() + block.size() - k_index_record_size, n - 1, state);
  state.record_number = n;
}

// How the mode changes a flag byte inside and outside the breaks.
struct flag_rule {
  std::uint8_t set_inside = 0;
  std::uint8_t clear_inside = 0;
  std::uint8_t clear_outside = 0;

  explicit flag_rule(const break_pass_options& options)
      : set_inside(options.mode == break_mode::remove ? std::uint8_t{0} : options.bits),
        clear_inside(options.mode == break_mode::remove ? options.bits : std::uint8_t{0}),
        clear_outside(options.mode == break_mode::replace ? options.bits : std::uint8_t{0}) {}

  std::uint8_t after(std::uint8_t flag, bool inside) const {
    return inside ? static_cast<std::uint8_t>((flag | set_inside) & ~clear_inside)
                  : static_cast<std::uint8_t>(flag & ~clear_outside);
  }
};

// The records of a block from at on, every one after record 1. Made once
// for each pairing of a listing and an in-place output, so that the loop
// of a plain run tests neither; the base time, the stretch and the count
// of changes stay in registers, out of reach of the stores to the block
// (a function of its own for that: inlined, it would share them).
// Returns 0, or the error number of a write that failed.
template <bool k_listed, bool k_rewritten>
[[gnu::noinline]] int mark_records(std::span<std::uint8_t> block, std::size_t at, pass_state& state,
                                   break_finder& finder, const break_pass_options& options,
                                   changed_runs* runs, break_listing* listing) {
  const flag_rule rule(options);
  // Outside the breaks, only --replace and a listing look at the flag.
  const bool plain_outside = rule.clear_outside == 0 && !k_listed;
  const std::uint64_t base_time = state.base_time;
  // The number of the block's first record (those before at are counted).
  const std::uint64_t block_first = state.record_number - at / k_index_record_size;
  std::uint64_t changed = 0;
  // The current stretch, and what it does to a flag byte: (flag | set) &
  // keep, or nothing at all (skip). An offset lies in it when its distance
  // above low, modulo 2^64, is at most width: one test that time stamps
  // going back and forth cannot make hard to predict. Record 1 has located
  // a stretch, so low <= high.
  std::int64_t low = 0;
  std::uint64_t width = 0;
  auto outside = [&low, &width](std::int64_t offset) {
    return static_cast<std::uint64_t>(offset) - static_cast<std::uint64_t>(low) > width;
  };
  std::uint8_t set = 0;
  std::uint8_t keep = 0;
  bool skip = false;
  // The bounds of the finder's two stretches, held here as plain numbers,
  // where swapping them costs no stores and loads of the same bytes; the
  // finder turns to match (swapped) before it looks further, and at the
  // end.
  std::int64_t current_low = 0;
  std::int64_t current_high = 0;
  bool current_inside = false;
  std::int64_t other_low = 0;
  std::int64_t other_high = 0;
  bool other_inside = false;
  auto take_finders = [&] {
    current_low = finder.current().low;
    current_high = finder.current().high;
    current_inside = finder.current().inside;
    other_low = finder.other().low;
    other_high = finder.other().high;
    other_inside = finder.other().inside;
  };
  take_finders();
  bool swapped = false;
  auto take_stretch = [&] {
    low = current_low;
    width = static_cast<std::uint64_t>(current_high) - static_cast<std::uint64_t>(low);
    const bool inside = current_inside;
    set = inside ? rule.set_inside : std::uint8_t{0};
    keep = static_cast<std::uint8_t>(~(inside ? rule.clear_inside : rule.clear_outside));
    skip = !inside && plain_outside;
  };
  take_stretch();
  auto offset_of = [base_time](const std::uint8_t* bytes) {
    orvane::be_cursor time(bytes + k_index_timestamp_offset, 8);
    return static_cast<std::int64_t>(get_u64(time) - base_time);
  };
  // The record at bytes, changed to flag_after (from flag), listed and
  // handed on. Returns 0, or the error number of a write that failed.
  auto hand_on = [&](std::uint8_t* bytes, std::int64_t offset, std::uint8_t flag,
                     std::uint8_t flag_after) {
    if constexpr (k_listed) {
      const auto n =
          block_first + static_cast<std::size_t>(bytes - block.data()) / k_index_record_size;
      list_record(flag_after, offset, n, state, options, *listing);
    }
    if (flag_after == flag) return 0;
    bytes[k_index_flag_offset] = flag_after;
    ++changed;
    if constexpr (k_rewritten)
      return runs->add(static_cast<std::size_t>(bytes - block.data()), k_index_record_size);
    return 0;
  };
  // The record at bytes, in the current stretch.
  auto apply = [&](std::uint8_t* bytes, std::int64_t offset) {
    const std::uint8_t flag = bytes[k_index_flag_offset];
    return hand_on(bytes, offset, flag, static_cast<std::uint8_t>((flag | set) & keep));
  };
  std::vector<std::uint8_t> flags_after;  // made where the table is first asked
  int error = 0;
  std::uint8_t* const block_end = block.data() + block.size();
  std::uint8_t* bytes = block.data() + at;
  while (bytes != block_end) {
    // Every k_window records the pass chooses again whether to go by the
    // stretches or ask the table about every record.
    const auto left_in_block = static_cast<std::size_t>(block_end - bytes);
    std::uint8_t* const end =
        bytes + std::min(left_in_block, (k_window - finder.seen) * k_index_record_size);
    finder.seen += static_cast<std::size_t>(end - bytes) / k_index_record_size;
    if (!finder.scattered) {
      // The record at bytes, at offset, may lie outside the stretch: the
      // stretch it lies in is found (the one before it at once).
      std::int64_t offset = offset_of(bytes);
      for (;;) {
        if (outside(offset)) {
          if (offset >= other_low && offset <= other_high) {
            std::swap(current_low, other_low);
            std::swap(current_high, other_high);
            std::swap(current_inside, other_inside);
            swapped = !swapped;
          } else {
            if (swapped) finder.turn();
            swapped = false;
            if (finder.locate(offset)) ++finder.misses;
            take_finders();
          }
          take_stretch();
        }
        if (!skip && (error = apply(bytes, offset)) != 0) break;
        // The records after it in the same stretch, with its rule held fixed.
        bool left = false;
        for (bytes += k_index_record_size; bytes != end; bytes += k_index_record_size) {
          offset = offset_of(bytes);
          if (outside(offset)) {
            left = true;
            break;
          }
          if (!skip && (error = apply(bytes, offset)) != 0) break;
        }
        if (error != 0 || !left) break;
      }
    } else {
      const break_table& table = finder.table();
      // Each flag after the change, outside then inside a break: looked up,
      // as a branch on inside would be mispredicted.
      if (flags_after.empty()) {
        flags_after.resize(512);
        for (unsigned flag = 0; flag < 256; ++flag) {
          flags_after[flag] = rule.after(static_cast<std::uint8_t>(flag), false);
          flags_after[256 + flag] = rule.after(static_cast<std::uint8_t>(flag), true);
        }
      }
      for (; bytes != end; bytes += k_index_record_size) {
        if (block_end - bytes > static_cast<std::ptrdiff_t>(k_ahead))
          table.prefetch(offset_of(bytes + k_ahead));
        const std::int64_t offset = offset_of(bytes);
        const bool inside = table.in_break(offset);
        const std::uint8_t flag = bytes[k_index_flag_offset];
        const std::uint8_t flag_after = flags_after[(inside ? 256U : 0U) | flag];
        if constexpr (!k_listed && !k_rewritten) {
          // Nothing to hand on: the flag is stored and counted whether or
          // not it changed, as a branch on the change would be mispredicted.
          bytes[k_index_flag_offset] = flag_after;
          changed += flag_after != flag ? 1 : 0;
        } else {
          // Only a change or a listing needs handing on.
          if (!k_listed && flag_after == flag) continue;
          if ((error = hand_on(bytes, offset, flag, flag_after)) != 0) break;
        }
      }
    }
    if (error != 0 || finder.seen < k_window) break;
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
  if (swapped) finder.turn();
  state.changed += changed;
  return error;
}

// Marks (and lists) the records of one block where they lie, and sends
// each run of changed records to an in-place output. Returns 0, or the
// error number of a write that failed.
int mark_block(std::span<std::uint8_t> block, std::uint64_t block_offset, pass_state& state,
               break_finder& finder, const break_pass_options& options, record_sink* output,
               break_listing* listing) {
  const bool rewrites = output != nullptr && output->is_in_place();
  // Changed records side by side go back in one write.
  std::optional<changed_runs> runs;
  if (rewrites) runs.emplace(block, block_offset, *output);
  const flag_rule rule(options);
  std::size_t at = 0;
  // Record 0 is never changed or listed; record 1 sets the base time.
  for (; at < block.size() && state.record_number < 2; at += k_index_record_size) {
    if (state.record_number++ == 0) continue;
    std::uint8_t* const bytes = block.data() + at;
    const std::int64_t offset = record_offset(bytes, 1, state);
    finder.locate(offset);
    const std::uint8_t flag = bytes[k_index_flag_offset];
    const std::uint8_t flag_after = rule.after(flag, finder.current().inside);
    if (listing != nullptr) list_record(flag_after, offset, 1, state, options, *listing);
    if (flag_after == flag) continue;
    bytes[k_index_flag_offset] = flag_after;
    ++state.changed;
    if (rewrites) {
      if (const int error = runs->add(at, k_index_record_size); error != 0) return error;
    }
  }
  const std::size_t head_end = at;
  changed_runs* const changes = rewrites ? &*runs : nullptr;
  int error = 0;
  if (listing != nullptr) {
    error = rewrites
                ? mark_records<true, true>(block, at, state, finder, options, changes, listing)
                : mark_records<true, false>(block, at, state, finder, options, changes, listing);
  } else {
    error = rewrites
                ? mark_records<false, true>(block, at, state, finder, options, changes, listing)
                : mark_records<false, false>(block, at, state, finder, options, changes, listing);
  }
  if (error != 0) return error;
  state.record_number += (block.size() - head_end) / k_index_record_size;
  // The offset of the block's last record, where a listing's chapters end.
  if (state.record_number >= 2) {
    state.last_offset = record_offset(block.data() + block.size() - k_index_record_size, 2, state);
  }
  return rewrites ? runs->flush() : 0;
}

}  // namespace

int run_break_pass(record_source& input, record_sink* output, const break_pass_options& options,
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
  auto write_failed = [&](int error) {
    result.failure = marking_failure::write;
    result.error = error;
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
    } else if (const int error = mark_block(block, input.records_offset(), state, finder, options,
                                            output, listing);
               error != 0) {
      return write_failed(error);
    }
    if (output != nullptr) {
      if (const int error = output->write_block(block); error != 0) return write_failed(error);
    }
  }
  const std::span<std::uint8_t> fragment = input.fragment();
  result.fragment_bytes = fragment.size();
  // A trailing partial record is no record: it goes out exactly as it came.
  if (output != nullptr) {
    if (const int error = output->write_block(fragment); error != 0) return write_failed(error);
  }
  if (input.error() != 0) {
    result.failure = marking_failure::read;
    result.error = input.error();
    return finish(-1);
  }
  if (listing != nullptr && state.in_run) listing->add_run(state.run_first, state.run_last);
  return finish(0);
}

int mark_in_memory(std::span<std::uint8_t> index, const break_pass_options& options,
                   break_listing* listing, break_pass_result& result) {
  memory_records input(index);
  memory_in_place output;
  return run_break_pass(input, &output, options, listing, result);
}

}  // namespace commercial
