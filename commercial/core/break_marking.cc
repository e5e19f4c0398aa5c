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
  std::uint64_t backwards_record = 0;     // where a run was first cut short
  std::vector<std::uint64_t> flag_table;  // of the pass's rule (flag_table)
};

// Records between two choices of how to find the breaks, the share of
// them (one in so many) that makes the pass choose the table, and the
// windows it then stays with it.
constexpr std::size_t k_window = 256;
constexpr std::size_t k_scattered = 8;
constexpr std::size_t k_retry = 256;
// How far ahead (in bytes) the table is asked to fetch a record's bucket.
constexpr std::size_t k_ahead = 16 * k_index_record_size;

// Records taken together where a test of them all settles them all.
constexpr std::size_t k_group = 8;
constexpr std::size_t k_group_bytes = k_group * k_index_record_size;

// A record's time stamp.
inline std::uint64_t timestamp_at(const std::uint8_t* bytes) {
  orvane::be_cursor time(bytes + k_index_timestamp_offset, 8);
  return get_u64(time);
}

// The record's offset from record 1; record 1 sets the base.
std::int64_t record_offset(const std::uint8_t* bytes, std::uint64_t n, pass_state& state) {
  const std::uint64_t timestamp = timestamp_at(bytes);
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

// Whether the group of records at bytes goes on with a run that ends at
// run_last: all of them marked, their offsets rising from it, tested with
// no branch for each (the last one's mark first). Then run_last becomes
// the last one's offset.
bool group_extends_run(const std::uint8_t* bytes, std::uint64_t base_time, std::uint8_t listed_bits,
                       std::int64_t& run_last) {
  if ((bytes[(k_group - 1) * k_index_record_size + k_index_flag_offset] & listed_bits) == 0)
    return false;
  unsigned extends = 1;
  std::int64_t last = run_last;
  for (std::size_t i = 0; i < k_group; ++i) {
    const std::uint8_t* const record = bytes + i * k_index_record_size;
    const auto offset = static_cast<std::int64_t>(timestamp_at(record) - base_time);
    extends &= (record[k_index_flag_offset] & listed_bits) != 0 ? 1U : 0U;
    extends &= offset >= last ? 1U : 0U;
    last = offset;
  }
  if (extends == 0) return false;
  run_last = last;
  return true;
}

// --list: only the flag bytes are read, and the time stamps of the records
// in runs and of the block's last record.
void list_block(std::span<std::uint8_t> block, pass_state& state, const break_pass_options& options,
                break_listing& listing) {
  std::uint64_t n = state.record_number;
  for (std::size_t at = 0; at < block.size(); at += k_index_record_size, ++n) {
    if (n == 0) continue;  // record 0: never listed
    // Eight records at a time at the cost of a few tests: unmarked ones
    // outside a run, and marked ones whose times rise within one.
    while (!state.in_run && n >= 2 && at + k_group_bytes <= block.size()) {
      const std::uint8_t* const group = block.data() + at + k_index_flag_offset;
      constexpr std::size_t k_stride = k_index_record_size;
      const auto flags = static_cast<std::uint8_t>(
          group[0] | group[k_stride] | group[2 * k_stride] | group[3 * k_stride] |
          group[4 * k_stride] | group[5 * k_stride] | group[6 * k_stride] | group[7 * k_stride]);
      if ((flags & options.listed_bits) != 0) break;
      at += k_group_bytes;
      n += k_group;
    }
    while (state.in_run && at + k_group_bytes <= block.size() &&
           group_extends_run(block.data() + at, state.base_time, options.listed_bits,
                             state.run_last)) {
      at += k_group_bytes;
      n += k_group;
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

// What a stretch does to a flag byte, in one number: (flag | set) & keep,
// with set in bits 0-7 and keep in bits 8-15, or nothing at all (k_skip);
// k_inside tells which half of the flag table belongs to it.
constexpr std::uint32_t k_skip = 1U << 16;
constexpr std::uint32_t k_inside = 1U << 17;

// The flag after a stretch's rule.
inline std::uint8_t flag_by_rule(std::uint8_t flag, std::uint32_t rule) {
  return static_cast<std::uint8_t>((flag | rule) & rule >> 8);
}

// The flag table: for each flag outside a break (0-255), then inside
// (256-511), the flag after the change in bits 0-7 and 1 in bit 32 when
// it differs, so that one load gives both and a sum of entries counts the
// changes.
std::vector<std::uint64_t> flag_table(const flag_rule& rule) {
  std::vector<std::uint64_t> table(512);
  for (unsigned flag = 0; flag < 256; ++flag) {
    for (const bool inside : {false, true}) {
      const std::uint8_t after = rule.after(static_cast<std::uint8_t>(flag), inside);
      table[(inside ? 256U : 0U) | flag] = after | std::uint64_t{after != flag} << 32;
    }
  }
  return table;
}

// Whether a time stamp lies in [from, from + span]: its distance above
// from, modulo 2^64, is at most span, one test that time stamps going back
// and forth cannot make hard to predict.
inline bool within(std::uint64_t timestamp, std::uint64_t from, std::uint64_t span) {
  return timestamp - from <= span;
}

// Whether the group of records at bytes all lie in the stretch of time
// stamps from from on, span wide: the largest of their distances above
// from is tested once, the last record's first.
inline bool group_within(const std::uint8_t* bytes, std::uint64_t from, std::uint64_t span) {
  auto distance = [bytes, from](std::size_t i) {
    return timestamp_at(bytes + i * k_index_record_size) - from;
  };
  if (distance(k_group - 1) > span) return false;
  std::uint64_t farthest = distance(0);
  for (std::size_t i = 1; i + 1 < k_group; ++i) farthest = std::max(farthest, distance(i));
  return farthest <= span;
}

// The state of the records' loops over a block, handed to each loop whole:
// the loops are functions of their own that call nothing on their hot
// paths, so that what they hold stays in registers, none of it saved
// around a call or out of reach of the stores to the block.
struct block_walk {
  // The finder's two stretches, current and other, as plain numbers in
  // time stamps (offsets plus the base time); the finder turns to match
  // before it looks further, and at the end. An other stretch not yet
  // found is held as a copy of the current one, which never holds a time
  // that the current one does not.
  std::uint64_t from = 0;
  std::uint64_t width = 0;
  std::uint32_t rule = 0;
  std::uint64_t other_from = 0;
  std::uint64_t other_width = 0;
  std::uint32_t other_rule = 0;
  std::uint64_t base_time = 0;
  const std::uint64_t* flag_table = nullptr;
  std::uint64_t changed = 0;
  // In place, the changed records of a window are only noted as the loops
  // go; they go back in runs once the window is done.
  std::uint8_t** note = nullptr;  // where the next one is noted
  // For a listing: the block, the number of its first record, and the rest.
  std::uint8_t* block = nullptr;
  std::uint64_t block_first = 0;
  pass_state* state = nullptr;
  const break_pass_options* options = nullptr;
  break_listing* listing = nullptr;
};

// The record at bytes, changed to flag_after (from flag), listed and
// noted (in place; the notes count the changes) or counted.
template <bool k_listed, bool k_rewritten>
inline void hand_on(block_walk& walk, std::uint8_t* bytes, std::uint64_t timestamp,
                    std::uint8_t flag, std::uint8_t flag_after, std::uint8_t**& note,
                    std::uint64_t& changed) {
  if constexpr (k_listed) {
    const auto n =
        walk.block_first + static_cast<std::size_t>(bytes - walk.block) / k_index_record_size;
    const auto offset = static_cast<std::int64_t>(timestamp - walk.base_time);
    list_record(flag_after, offset, n, *walk.state, *walk.options, *walk.listing);
  }
  if (flag_after == flag) return;
  bytes[k_index_flag_offset] = flag_after;
  if constexpr (k_rewritten) {
    *note++ = bytes;
  } else {
    ++changed;
  }
}

// The flag table's entries for a rule applied to each record of the group
// at bytes: every flag is stored, and the changed ones noted (in place) or
// counted, with no branch on a change.
template <bool k_rewritten>
inline void apply_to_group(std::uint8_t* bytes, const std::uint64_t* entries, std::uint8_t**& note,
                           std::uint64_t& changed) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < k_group; ++i) {
    std::uint8_t* const record = bytes + i * k_index_record_size;
    const std::uint64_t entry = entries[record[k_index_flag_offset]];
    record[k_index_flag_offset] = static_cast<std::uint8_t>(entry);
    if constexpr (k_rewritten) {
      *note = record;
      note += entry >> 32;
    } else {
      sum += entry;
    }
  }
  if constexpr (!k_rewritten) changed += sum >> 32;
}

// Walks the records from bytes on, before end, while each lies in one of
// the two stretches, changing, listing and noting them by the stretch's
// rule. Returns end, or the first record that lies in neither, whose time
// stamp is left in timestamp.
template <bool k_listed, bool k_rewritten>
[[gnu::noinline]] std::uint8_t* walk_stretches(block_walk& walk, std::uint8_t* bytes,
                                               std::uint8_t* const end, std::uint64_t& timestamp) {
  // The two stretches, first and second: the walk turns from one to the
  // other without moving them, by going on in a copy of its code made for
  // each as the current one.
  const std::uint64_t first_from = walk.from;
  const std::uint64_t first_width = walk.width;
  const std::uint32_t first_rule = walk.rule;
  const std::uint64_t second_from = walk.other_from;
  const std::uint64_t second_width = walk.other_width;
  const std::uint32_t second_rule = walk.other_rule;
  std::uint64_t changed = walk.changed;
  std::uint8_t** note = walk.note;
  std::uint64_t now = timestamp_at(bytes);
  // The record and those after it in the same stretch, with its rule held
  // fixed: the next one first, as where the stretch changes at every
  // record it leaves at once; then eight one by one, then, while they stay
  // in it, eight at a time with no branch for each, and so on. Returns
  // whether a record left the stretch.
  auto stay = [&]<bool k_apply>(std::uint64_t from, std::uint64_t width, std::uint32_t rule) {
    auto apply = [&](std::uint8_t* record) {
      const std::uint8_t flag = record[k_index_flag_offset];
      hand_on<k_listed, k_rewritten>(walk, record, now, flag, flag_by_rule(flag, rule), note,
                                     changed);
    };
    if constexpr (k_apply) apply(bytes);
    bytes += k_index_record_size;
    if (bytes == end) return false;
    now = timestamp_at(bytes);
    if (!within(now, from, width)) return true;
    if constexpr (k_apply) apply(bytes);
    bytes += k_index_record_size;
    for (;;) {
      std::uint8_t* const stop =
          end - bytes > static_cast<std::ptrdiff_t>(k_group_bytes) ? bytes + k_group_bytes : end;
      for (; bytes != stop; bytes += k_index_record_size) {
        now = timestamp_at(bytes);
        if (!within(now, from, width)) return true;
        if constexpr (k_apply) apply(bytes);
      }
      if (bytes == end) return false;
      if constexpr (!k_listed) {
        const std::uint64_t* const entries = walk.flag_table + ((rule & k_inside) != 0 ? 256 : 0);
        while (end - bytes >= static_cast<std::ptrdiff_t>(k_group_bytes) &&
               group_within(bytes, from, width)) {
          if constexpr (k_apply) apply_to_group<k_rewritten>(bytes, entries, note, changed);
          bytes += k_group_bytes;
        }
      }
    }
  };
  auto visit = [&](std::uint64_t from, std::uint64_t width, std::uint32_t rule) {
    return (rule & k_skip) != 0 ? stay.template operator()<false>(from, width, rule)
                                : stay.template operator()<true>(from, width, rule);
  };
  bool on_first = within(now, first_from, first_width);
  if (!on_first && !within(now, second_from, second_width)) {
    timestamp = now;
    return bytes;
  }
  // Each visit ends at the end, or at a record outside its stretch, which
  // may lie in the other one.
  for (;;) {
    if (on_first) {
      if (!visit(first_from, first_width, first_rule) || !within(now, second_from, second_width))
        break;
      on_first = false;
    } else {
      if (!visit(second_from, second_width, second_rule) || !within(now, first_from, first_width))
        break;
      on_first = true;
    }
  }
  if (!on_first) {
    walk.from = second_from;
    walk.width = second_width;
    walk.rule = second_rule;
    walk.other_from = first_from;
    walk.other_width = first_width;
    walk.other_rule = first_rule;
  }
  walk.changed = changed;
  walk.note = note;
  timestamp = now;
  return bytes;
}

// Asks the table about every record from bytes on, before end; block_end
// bounds the records whose buckets are fetched ahead. The flag after the
// change comes from the flag table, as a branch on inside would be
// mispredicted.
template <bool k_listed, bool k_rewritten>
[[gnu::noinline]] void ask_table(block_walk& walk, const break_table& table, std::uint8_t* bytes,
                                 std::uint8_t* const end, const std::uint8_t* const block_end) {
  const std::uint64_t base_time = walk.base_time;
  const std::uint64_t* const flag_entries = walk.flag_table;
  std::uint64_t changed = walk.changed;
  std::uint8_t** note = walk.note;
  auto offset_of = [base_time](const std::uint8_t* record) {
    return static_cast<std::int64_t>(timestamp_at(record) - base_time);
  };
  for (; bytes != end; bytes += k_index_record_size) {
    if (block_end - bytes > static_cast<std::ptrdiff_t>(k_ahead))
      table.prefetch(offset_of(bytes + k_ahead));
    const std::uint64_t timestamp = timestamp_at(bytes);
    const bool inside = table.in_break(static_cast<std::int64_t>(timestamp - base_time));
    const std::uint8_t flag = bytes[k_index_flag_offset];
    const std::uint64_t entry = flag_entries[(inside ? 256U : 0U) | flag];
    if constexpr (!k_listed && !k_rewritten) {
      // Nothing to list or note: the flag is stored and counted whether or
      // not it changed, as a branch on the change would be mispredicted.
      bytes[k_index_flag_offset] = static_cast<std::uint8_t>(entry);
      changed += entry >> 32;
    } else {
      hand_on<k_listed, k_rewritten>(walk, bytes, timestamp, flag, static_cast<std::uint8_t>(entry),
                                     note, changed);
    }
  }
  walk.changed = changed;
  walk.note = note;
}

// The records of a block from at on, every one after record 1. Made once
// for each pairing of a listing and an in-place output, so that the loops
// of a plain run test neither.
// Returns 0, or the error number of a write that failed.
template <bool k_listed, bool k_rewritten>
[[gnu::noinline]] int mark_records(std::span<std::uint8_t> block, std::size_t at, pass_state& state,
                                   break_finder& finder, const break_pass_options& options,
                                   changed_runs* runs, break_listing* listing) {
  const flag_rule rule(options);
  // Outside the breaks, only --replace and a listing look at the flag.
  const bool plain_outside = rule.clear_outside == 0 && !k_listed;
  auto rule_of = [&rule, plain_outside](bool inside) {
    const std::uint32_t set = inside ? rule.set_inside : 0U;
    const std::uint32_t keep =
        static_cast<std::uint8_t>(~(inside ? rule.clear_inside : rule.clear_outside));
    return set | keep << 8 | (inside ? k_inside : 0U) | (!inside && plain_outside ? k_skip : 0U);
  };
  std::uint8_t* noted[k_window];
  block_walk walk;
  walk.base_time = state.base_time;
  walk.flag_table = state.flag_table.data();
  walk.note = noted;
  walk.block = block.data();
  // The number of the block's first record (those before at are counted).
  walk.block_first = state.record_number - at / k_index_record_size;
  walk.state = &state;
  walk.options = &options;
  walk.listing = listing;
  // Record 1 has located the current stretch, so its low <= high.
  auto take_finders = [&] {
    auto width_of = [](const break_finder::stretch& s) {
      return static_cast<std::uint64_t>(s.high) - static_cast<std::uint64_t>(s.low);
    };
    const break_finder::stretch& current = finder.current();
    const break_finder::stretch& other =
        finder.other().low <= finder.other().high ? finder.other() : current;
    walk.from = walk.base_time + static_cast<std::uint64_t>(current.low);
    walk.width = width_of(current);
    walk.rule = rule_of(current.inside);
    walk.other_from = walk.base_time + static_cast<std::uint64_t>(other.low);
    walk.other_width = width_of(other);
    walk.other_rule = rule_of(other.inside);
  };
  // The walk ended in the finder's other stretch: distinct stretches
  // start at distinct offsets.
  auto turn_finder = [&] {
    if (walk.from != walk.base_time + static_cast<std::uint64_t>(finder.current().low))
      finder.turn();
  };
  take_finders();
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
      // A record in neither stretch: the stretch it lies in is found.
      std::uint64_t timestamp = 0;
      while ((bytes = walk_stretches<k_listed, k_rewritten>(walk, bytes, end, timestamp)) != end) {
        turn_finder();
        if (finder.locate(static_cast<std::int64_t>(timestamp - walk.base_time))) ++finder.misses;
        take_finders();
      }
    } else {
      ask_table<k_listed, k_rewritten>(walk, finder.table(), bytes, end, block_end);
      bytes = end;
    }
    if constexpr (k_rewritten) {
      walk.changed += static_cast<std::size_t>(walk.note - noted);
      for (std::uint8_t** n = noted; n != walk.note && error == 0; ++n) {
        error = runs->add(static_cast<std::size_t>(*n - block.data()), k_index_record_size);
      }
      walk.note = noted;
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
  turn_finder();
  state.changed += walk.changed;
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
  if (options.mode != break_mode::keep) state.flag_table = flag_table(flag_rule(options));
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
