// break_marking: the pass of break lists, listings and dry runs.
#include "commercial/break_marking.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "commercial/index_record.h"

namespace {

// Finds the break that holds a record's offset. The offsets of an index
// rise from record to record, so the search walks forward from the last
// break; an offset below the last one starts a binary search.
class break_finder {
 public:
  explicit break_finder(std::span<const time_span> breaks) : breaks_(breaks) {}

  bool holds(std::int64_t offset) {
    if (offset < previous_) {
      next_ = static_cast<std::size_t>(
          std::partition_point(breaks_.begin(), breaks_.end(), [offset](const time_span& s) { return s.last < offset; }) -
          breaks_.begin());
    } else {
      while (next_ < breaks_.size() && breaks_[next_].last < offset) ++next_;
    }
    previous_ = offset;
    return next_ < breaks_.size() && breaks_[next_].first <= offset;
  }

 private:
  std::span<const time_span> breaks_;
  std::size_t next_ = 0;  // the first break that does not end before previous_
  std::int64_t previous_ = std::numeric_limits<std::int64_t>::min();
};

std::uint8_t changed_flag(std::uint8_t flag, bool inside, const break_pass_options& options) {
  switch (options.mode) {
    case break_mode::keep:
      return flag;
    case break_mode::add:
      return inside ? static_cast<std::uint8_t>(flag | options.bits) : flag;
    case break_mode::remove:
      return inside ? static_cast<std::uint8_t>(flag & ~options.bits) : flag;
    case break_mode::replace:
      return inside ? static_cast<std::uint8_t>(flag | options.bits) : static_cast<std::uint8_t>(flag & ~options.bits);
  }
  return flag;
}

// What the pass keeps from one block to the next.
struct pass_state {
  std::uint64_t record_number = 0;
  std::uint64_t base_time = 0;       // record 1's time stamp
  bool in_run = false;               // the previous record was marked
  std::int64_t run_first = 0;
  std::int64_t run_last = 0;
  std::int64_t last_offset = 0;
  std::uint64_t changed = 0;
};

constexpr std::size_t k_flag_offset = 1;

// Marks and lists the records of one block where they lie, and sends each
// run of changed records to an in-place output. Returns 0, or -1 with errno
// set when a write failed.
int pass_block(std::span<std::uint8_t> block, std::uint64_t block_offset, pass_state& state,
               break_finder& finder, const break_pass_options& options, index_output* output,
               break_listing* listing) {
  const bool rewrites = output != nullptr && output->is_in_place();
  std::size_t run_begin = 0;
  std::size_t run_end = 0;
  auto rewrite_run = [&]() {
    if (run_end == run_begin) return 0;
    return output->rewrite(block.subspan(run_begin, run_end - run_begin), block_offset + run_begin);
  };
  std::uint64_t n = state.record_number;
  for (std::size_t at = 0; at < block.size(); at += k_index_record_size, ++n) {
    if (n == 0) continue;  // record 0: never changed, never listed
    std::uint8_t* const bytes = block.data() + at;
    be_cursor time(bytes + k_index_timestamp_offset, 8);
    const std::uint64_t timestamp = get_u64(time);
    if (n == 1) state.base_time = timestamp;
    const auto offset = static_cast<std::int64_t>(timestamp - state.base_time);
    state.last_offset = offset;
    const std::uint8_t flag = bytes[k_flag_offset];
    const bool inside = options.mode != break_mode::keep && finder.holds(offset);
    const std::uint8_t flag_after = changed_flag(flag, inside, options);
    if (flag_after != flag) {
      bytes[k_flag_offset] = flag_after;
      ++state.changed;
      if (rewrites) {
        // Changed records side by side go back in one write.
        if (run_end != at) {
          if (rewrite_run() != 0) return -1;
          run_begin = at;
        }
        run_end = at + k_index_record_size;
      }
    }
    if (listing != nullptr) {
      if ((flag_after & options.listed_bits) != 0) {
        if (!state.in_run) state.run_first = offset;
        state.run_last = offset;
        state.in_run = true;
      } else if (state.in_run) {
        listing->add_run(state.run_first, state.run_last);
        state.in_run = false;
      }
    }
  }
  state.record_number = n;
  return rewrites ? rewrite_run() : 0;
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
    if (pass_block(block, input.records_offset(), state, finder, options, output, listing) != 0) return write_failed();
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
