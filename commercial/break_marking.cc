// break_marking: the pass of break lists, listings and dry runs.
#include "commercial/break_marking.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

#include "commercial/index_record.h"

namespace {

// Finds the break that holds a record's offset. The offsets of an index
// rise from record to record, so the search walks forward from the last
// break; an offset below the last one starts a binary search. From the
// last offset up to the start of the next break no record lies in a break,
// which the pass checks on its own, without a call.
struct break_finder {
  explicit break_finder(std::span<const time_span> spans) : breaks(spans) { settle(); }

  // True when the offset lies in a break; moves previous to it.
  bool locate(std::int64_t offset) {
    if (offset < previous) {
      next = static_cast<std::size_t>(
          std::partition_point(breaks.begin(), breaks.end(), [offset](const time_span& s) { return s.last < offset; }) -
          breaks.begin());
    } else {
      while (next < breaks.size() && breaks[next].last < offset) ++next;
    }
    previous = offset;
    settle();
    return next < breaks.size() && breaks[next].first <= offset;
  }

  // Offsets in [previous, outside_until) lie in no break.
  void settle() {
    outside_until = next < breaks.size() ? breaks[next].first : std::numeric_limits<std::int64_t>::max();
    if (previous >= outside_until) outside_until = previous;  // inside a break: no shortcut
  }

  std::span<const time_span> breaks;
  std::size_t next = 0;  // the first break that does not end before previous
  std::int64_t previous = std::numeric_limits<std::int64_t>::min();
  std::int64_t outside_until = std::numeric_limits<std::int64_t>::min();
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

// The record's offset from record 1; record 1 sets the base.
std::int64_t record_offset(const std::uint8_t* bytes, std::uint64_t n, pass_state& state) {
  be_cursor time(bytes + k_index_timestamp_offset, 8);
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
    if (step(at, offset, finder.locate(offset)) != 0) return -1;
  }
  const std::size_t head_end = at;
  // The finder's shortcut, kept in registers.
  std::int64_t previous = finder.previous;
  std::int64_t outside_until = finder.outside_until;
  for (; at < block.size(); at += k_index_record_size) {
    be_cursor time(block.data() + at + k_index_timestamp_offset, 8);
    const auto offset = static_cast<std::int64_t>(get_u64(time) - state.base_time);
    bool inside = false;
    if (offset >= previous && offset < outside_until) {
      previous = offset;
      if (plain_outside) continue;
    } else {
      finder.previous = previous;
      inside = finder.locate(offset);
      previous = offset;
      outside_until = finder.outside_until;
    }
    if (step(at, offset, inside) != 0) return -1;
  }
  finder.previous = previous;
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
