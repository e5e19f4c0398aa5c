// record_summary: one pass over the records for every column and the
// steps, and the further passes that find the steps' median.
#include "commercial/core/record_summary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "commercial/core/exact_time.h"
#include "commercial/core/index_record.h"
#include "common/be_cursor.h"

namespace commercial {

namespace {

// The bytes of one value as another of the same size (std::bit_cast, which
// not every standard library this code is built with has yet).
template <typename To, typename From>
To same_bytes(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// Open addressing for up to k_distinct_limit + 1 keys: the slots start few
// and double whenever half of them are taken, up to twice the limit, so
// that a probe ends soon and a column of few values costs little.
constexpr std::size_t k_first_slots = 64;

std::size_t slot_of(std::uint64_t key, std::size_t slots) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & (slots - 1);
}

// The slot of key in slots (a power of two of them): its own, or the free
// one where it would go.
template <typename Slot, typename Key>
std::size_t probe(const std::vector<Slot>& slots, Key key) {
  const std::size_t mask = slots.size() - 1;
  std::size_t i = slot_of(static_cast<std::uint64_t>(key), slots.size());
  while (!(slots[i].free() || slots[i].key == key)) i = (i + 1) & mask;
  return i;
}

// Puts every taken slot of slots into twice as many.
template <typename Slot>
void grow(std::vector<Slot>& slots) {
  std::vector<Slot> bigger(slots.empty() ? k_first_slots : 2 * slots.size());
  for (const Slot& slot : slots) {
    if (!slot.free()) bigger[probe(bigger, slot.key)] = slot;
  }
  slots.swap(bigger);
}

// A value of a 32- or 64-bit column; 0 marks a free slot, so the value 0 is
// counted apart.
struct value_slot {
  std::uint64_t key = 0;
  bool free() const { return key == 0; }
};

// The distinct values of a 32- or 64-bit column, counted up to one past
// the limit; the slots are freed then.
class capped_set {
 public:
  void add(std::uint64_t value) {
    if (over_) return;
    if (value == 0) {
      if (!zero_) {
        zero_ = true;
        counted();
      }
      return;
    }
    if (2 * (count_ + 1) > slots_.size() && slots_.size() < 2 * k_distinct_limit) grow(slots_);
    value_slot& slot = slots_[probe(slots_, value)];
    if (!slot.free()) return;
    slot.key = value;
    counted();
  }
  bool over() const { return over_; }
  std::uint64_t count() const { return count_; }

 private:
  void counted() {
    if (++count_ <= k_distinct_limit) return;
    over_ = true;
    slots_ = {};
  }
  std::vector<value_slot> slots_;
  std::uint64_t count_ = 0;
  bool zero_ = false;
  bool over_ = false;
};

// A step's value in microseconds and how many steps took it. No step in
// microseconds reaches the least 64-bit value, which marks a free slot.
struct step_slot {
  std::int64_t key = std::numeric_limits<std::int64_t>::min();
  std::uint64_t count = 0;
  bool free() const { return key == std::numeric_limits<std::int64_t>::min(); }
};

// How many steps took each value in whole microseconds, for up to
// k_distinct_limit values; beyond them the counts are dropped, and the
// median is found by further passes.
class step_counts {
 public:
  void add(std::int64_t microseconds) {
    if (over_) return;
    if (microseconds == last_ && !slots_.empty()) {
      ++slots_[last_slot_].count;
      return;
    }
    if (2 * (values_ + 1) > slots_.size() && slots_.size() < 2 * k_distinct_limit) grow(slots_);
    std::size_t i = probe(slots_, microseconds);
    if (slots_[i].free()) {
      if (++values_ > k_distinct_limit) {
        over_ = true;
        slots_ = {};
        return;
      }
      slots_[i].key = microseconds;
    }
    ++slots_[i].count;
    last_ = microseconds;
    last_slot_ = i;
  }
  bool over() const { return over_; }
  // The rank-th smallest (from 0) of the values counted.
  std::int64_t at_rank(std::uint64_t rank) const {
    std::vector<std::pair<std::int64_t, std::uint64_t>> counted;
    for (const step_slot& slot : slots_) {
      if (!slot.free()) counted.emplace_back(slot.key, slot.count);
    }
    std::sort(counted.begin(), counted.end());
    for (const auto& [value, count] : counted) {
      if (rank < count) return value;
      rank -= count;
    }
    return 0;
  }

 private:
  std::vector<step_slot> slots_;
  std::uint64_t values_ = 0;
  // The last value counted and its slot, valid while slots_ holds any: a
  // steady rate takes the same value again and again.
  std::int64_t last_ = 0;
  std::size_t last_slot_ = 0;
  bool over_ = false;
};

// Whole microseconds of a step, rounded down.
std::int64_t microseconds_of(std::int64_t nanoseconds) {
  std::int64_t quotient = nanoseconds / 1000;
  if (nanoseconds % 1000 < 0) --quotient;
  return quotient;
}

std::uint64_t timestamp_at(const std::uint8_t* record) {
  orvane::be_cursor time(record + k_index_timestamp_offset, 8);
  return get_u64(time);
}

// A record's 32 bytes as two vectors of lanes of one width, so that a
// column's least and greatest value and its falls are kept for all lanes
// at once.
typedef std::uint8_t bytes_vector __attribute__((vector_size(16)));
typedef std::uint16_t words16_vector __attribute__((vector_size(16)));
typedef std::uint32_t words32_vector __attribute__((vector_size(16)));
typedef std::uint64_t words64_vector __attribute__((vector_size(16)));

template <typename V>
using record_lanes = std::array<V, 2>;

// The least, the greatest and whether a column ever fell, for the lanes of
// one width, with no branch.
template <typename V>
struct falls {
  record_lanes<V> previous{};
  record_lanes<V> fell{};

  void first(const record_lanes<V>& values) { previous = values; }
  void next(const record_lanes<V>& values) {
    for (std::size_t k = 0; k < 2; ++k) {
      fell[k] |= same_bytes<V>(values[k] < previous[k]);
      previous[k] = values[k];
    }
  }
};

template <typename V>
struct lanes {
  record_lanes<V> minimum{};
  record_lanes<V> maximum{};
  record_lanes<V> previous{};
  record_lanes<V> fell{};

  void first(const record_lanes<V>& values) {
    minimum = values;
    maximum = values;
    previous = values;
  }
  void next(const record_lanes<V>& values) {
    for (std::size_t k = 0; k < 2; ++k) {
      const V v = values[k];
      const auto less = same_bytes<V>(v < minimum[k]);
      minimum[k] = (v & less) | (minimum[k] & ~less);
      const auto more = same_bytes<V>(v > maximum[k]);
      maximum[k] = (v & more) | (maximum[k] & ~more);
      fell[k] |= same_bytes<V>(v < previous[k]);
      previous[k] = v;
    }
  }
};

// The lanes as numbers, in column order.
template <typename T, typename V>
std::array<T, 32 / sizeof(T)> lane_values(const record_lanes<V>& lanes) {
  std::array<T, 32 / sizeof(T)> values;
  std::memcpy(values.data(), lanes.data(), 32);
  return values;
}

// The record's columns of each width, each lane holding the big-endian
// value of its bytes: on a little-endian host the bytes of each 16-bit
// lane are swapped, then the halves of each 32-bit lane, then those of
// each 64-bit lane.
struct record_words {
  record_lanes<bytes_vector> b;
  record_lanes<words16_vector> w16;
  record_lanes<words32_vector> w32;
  record_lanes<words64_vector> w64;

  explicit record_words(const std::uint8_t* record) {
    std::memcpy(b.data(), record, k_index_record_size);
    for (std::size_t k = 0; k < 2; ++k) {
      w16[k] = same_bytes<words16_vector>(b[k]);
      if constexpr (std::endian::native == std::endian::little)
        w16[k] = (w16[k] << 8) | (w16[k] >> 8);
      w32[k] = same_bytes<words32_vector>(w16[k]);
      if constexpr (std::endian::native == std::endian::little)
        w32[k] = (w32[k] << 16) | (w32[k] >> 16);
      w64[k] = same_bytes<words64_vector>(w32[k]);
      if constexpr (std::endian::native == std::endian::little)
        w64[k] = (w64[k] << 32) | (w64[k] >> 32);
    }
  }
};

}  // namespace

struct record_summariser::state {
  bool header_seen = false;  // record 0 passed
  std::uint64_t records = 0;

  // The bytes' and 16-bit words' values are all in word16_seen, which
  // gives their counts, least and greatest values at the end.
  falls<bytes_vector> bytes;
  falls<words16_vector> words16;
  lanes<words32_vector> words32;
  lanes<words64_vector> words64;
  std::array<std::uint32_t, 8> previous32{};
  std::array<std::uint64_t, 4> previous64{};
  // A bit a value: 8 KiB a column, so that all of them stay in the cache.
  std::vector<std::uint64_t> word16_seen = std::vector<std::uint64_t>(16 * 1024);
  std::array<capped_set, 8> words32_seen;
  std::array<capped_set, 4> words64_seen;

  std::uint64_t previous_time = 0;
  std::uint64_t steps = 0;
  std::int64_t step_minimum = 0;
  std::int64_t step_maximum = 0;
  step_counts step_values;

  void add_record(const std::uint8_t* record) {
    const record_words words(record);
    const auto w16 = lane_values<std::uint16_t>(words.w16);
    const auto w32 = lane_values<std::uint32_t>(words.w32);
    const auto w64 = lane_values<std::uint64_t>(words.w64);
    const std::uint64_t time = w64[2];
    if (records == 0) {
      bytes.first(words.b);
      words16.first(words.w16);
      words32.first(words.w32);
      words64.first(words.w64);
      for (std::size_t i = 0; i < 8; ++i) words32_seen[i].add(w32[i]);
      for (std::size_t i = 0; i < 4; ++i) words64_seen[i].add(w64[i]);
    } else {
      bytes.next(words.b);
      words16.next(words.w16);
      words32.next(words.w32);
      words64.next(words.w64);
      // A value like the one before it is counted already.
      for (std::size_t i = 0; i < 8; ++i) {
        if (w32[i] != previous32[i] && !words32_seen[i].over()) words32_seen[i].add(w32[i]);
      }
      for (std::size_t i = 0; i < 4; ++i) {
        if (w64[i] != previous64[i] && !words64_seen[i].over()) words64_seen[i].add(w64[i]);
      }
      const auto step = static_cast<std::int64_t>(time - previous_time);
      if (steps == 0) {
        step_minimum = step;
        step_maximum = step;
      }
      step_minimum = std::min(step_minimum, step);
      step_maximum = std::max(step_maximum, step);
      ++steps;
      step_values.add(microseconds_of(step));
    }
    // Marked with no branch: a store costs less than a mispredicted test.
    for (std::size_t i = 0; i < 16; ++i)
      word16_seen[i * 1024 + (w16[i] >> 6)] |= std::uint64_t{1} << (w16[i] & 63);
    previous32 = w32;
    previous64 = w64;
    previous_time = time;
    ++records;
  }
};

record_summariser::record_summariser() : state_(std::make_unique<state>()) {}
record_summariser::~record_summariser() = default;

void record_summariser::add(std::span<const std::uint8_t> records) {
  const std::uint8_t* record = records.data();
  const std::uint8_t* const end =
      record + records.size() / k_index_record_size * k_index_record_size;
  if (!state_->header_seen && record != end) {
    state_->header_seen = true;
    record += k_index_record_size;
  }
  for (; record != end; record += k_index_record_size) state_->add_record(record);
}

namespace {

template <typename T, typename V>
void add_columns(std::vector<column_summary>& columns, const lanes<V>& values,
                 std::uint64_t records) {
  const auto minimum = lane_values<T>(values.minimum);
  const auto maximum = lane_values<T>(values.maximum);
  const auto fell = lane_values<T>(values.fell);
  for (std::size_t i = 0; i < minimum.size(); ++i) {
    column_summary column;
    column.size = sizeof(T);
    column.offset = static_cast<unsigned>(i * sizeof(T));
    if (records != 0) {
      column.minimum = minimum[i];
      column.maximum = maximum[i];
      column.never_falls = fell[i] == 0;
    }
    columns.push_back(column);
  }
}

}  // namespace

namespace {

// A column of bytes or of 16-bit words, from the values it was seen to
// take (a flag a value, in order).
template <std::size_t N>
column_summary seen_column(unsigned offset, unsigned size, std::uint64_t records, std::uint8_t fell,
                           const std::array<bool, N>& values) {
  column_summary column;
  column.offset = offset;
  column.size = size;
  if (records == 0) return column;
  bool first = true;
  for (std::size_t v = 0; v < N; ++v) {
    if (!values[v]) continue;
    ++column.distinct;
    if (first) column.minimum = v;
    column.maximum = v;
    first = false;
  }
  column.never_falls = fell == 0;
  return column;
}

}  // namespace

record_summary record_summariser::summary() const {
  const state& s = *state_;
  record_summary summary;
  summary.records = s.records;
  const auto byte_fell = lane_values<std::uint8_t>(s.bytes.fell);
  const auto word16_fell = lane_values<std::uint16_t>(s.words16.fell);
  std::vector<column_summary> words16;
  for (unsigned j = 0; j < 16; ++j) {
    // The bytes' values from the word's: its high byte and its low one.
    std::array<bool, 256> high{};
    std::array<bool, 256> low{};
    column_summary word;
    word.offset = 2 * j;
    word.size = 2;
    word.never_falls = word16_fell[j] == 0;
    for (std::size_t w = 0; w < 1024; ++w) {
      for (std::uint64_t bits = s.word16_seen[j * 1024 + w]; bits != 0; bits &= bits - 1) {
        const std::size_t v = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        if (word.distinct++ == 0) word.minimum = v;
        word.maximum = v;
        high[v >> 8] = true;
        low[v & 0xFF] = true;
      }
    }
    summary.columns.push_back(seen_column(2 * j, 1, s.records, byte_fell[2 * j], high));
    summary.columns.push_back(seen_column(2 * j + 1, 1, s.records, byte_fell[2 * j + 1], low));
    if (s.records == 0) word = column_summary{word.offset, 2};
    words16.push_back(word);
  }
  summary.columns.insert(summary.columns.end(), words16.begin(), words16.end());
  add_columns<std::uint32_t>(summary.columns, s.words32, s.records);
  add_columns<std::uint64_t>(summary.columns, s.words64, s.records);
  for (std::size_t i = 0; i < 8; ++i) summary.columns[48 + i].distinct = s.words32_seen[i].count();
  for (std::size_t i = 0; i < 4; ++i) summary.columns[56 + i].distinct = s.words64_seen[i].count();
  summary.steps.steps = s.steps;
  summary.steps.minimum = s.step_minimum;
  summary.steps.maximum = s.step_maximum;
  if (s.steps != 0 && !s.step_values.over()) {
    summary.steps.median_known = true;
    summary.steps.median = s.step_values.at_rank((s.steps - 1) / 2);
  }
  return summary;
}

namespace {

constexpr std::size_t k_median_bucket_bits = 16;

// One further pass: counts the steps below low and in each of 65,536
// buckets of 2^shift microseconds from low on, up to high.
int count_buckets(record_source& input, std::int64_t low, std::int64_t high, int shift,
                  std::vector<std::uint64_t>& buckets, std::uint64_t& below) {
  std::fill(buckets.begin(), buckets.end(), 0);
  below = 0;
  std::uint64_t record_number = 0;
  std::uint64_t previous_time = 0;
  for (std::span<std::uint8_t> block; !(block = input.next_records()).empty();) {
    for (std::size_t at = 0; at < block.size(); at += k_index_record_size, ++record_number) {
      if (record_number == 0) continue;
      const std::uint64_t time = timestamp_at(block.data() + at);
      if (record_number >= 2) {
        const std::int64_t step = microseconds_of(static_cast<std::int64_t>(time - previous_time));
        if (step < low) {
          ++below;
        } else if (step <= high) {
          ++buckets[static_cast<std::size_t>(static_cast<std::uint64_t>(step - low) >> shift)];
        }
      }
      previous_time = time;
    }
  }
  return input.error();
}

}  // namespace

int summarise_records(record_source& input, const read_index_again& again, record_summary& summary,
                      break_pass_result& result) {
  result = break_pass_result{};
  record_summariser summariser;
  for (std::span<std::uint8_t> block; !(block = input.next_records()).empty();) {
    result.records += block.size() / k_index_record_size;
    summariser.add(block);
  }
  result.fragment_bytes = input.fragment().size();
  if (input.error() != 0) {
    result.failure = marking_failure::read;
    result.error = input.error();
    return -1;
  }
  summary = summariser.summary();
  if (summary.steps.steps == 0 || summary.steps.median_known) return 0;

  // The median lies between the least and the greatest step; each pass
  // finds the bucket of 1/65,536 of that range that holds it.
  std::int64_t low = microseconds_of(summary.steps.minimum);
  std::int64_t high = microseconds_of(summary.steps.maximum);
  const std::uint64_t rank = (summary.steps.steps - 1) / 2;
  std::vector<std::uint64_t> buckets(std::size_t{1} << k_median_bucket_bits);
  while (low < high) {
    record_source* pass = again ? again() : nullptr;
    if (pass == nullptr) return 0;
    const std::uint64_t range = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    int shift = 0;
    while ((range >> shift) >= buckets.size()) ++shift;
    std::uint64_t below = 0;
    if (const int error = count_buckets(*pass, low, high, shift, buckets, below); error != 0) {
      result.failure = marking_failure::read;
      result.error = error;
      return -1;
    }
    std::uint64_t before = below;
    std::size_t bucket = 0;
    while (bucket + 1 < buckets.size() && before + buckets[bucket] <= rank) {
      before += buckets[bucket];
      ++bucket;
    }
    const auto first = static_cast<std::int64_t>(static_cast<std::uint64_t>(low) +
                                                 (static_cast<std::uint64_t>(bucket) << shift));
    const std::uint64_t width_less_one = (std::uint64_t{1} << shift) - 1;
    high = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(first) <= width_less_one
               ? high
               : static_cast<std::int64_t>(static_cast<std::uint64_t>(first) + width_less_one);
    low = first;
  }
  summary.steps.median_known = true;
  summary.steps.median = low;
  return 0;
}

namespace {

void append_hex(std::string& text, std::uint64_t value, unsigned size) {
  constexpr char k_digits[] = "0123456789abcdef";
  for (unsigned i = size * 2; i-- > 0;) text += k_digits[(value >> (4 * i)) & 0x0F];
}

// Microseconds as seconds with up to six decimals, trailing zeros and a
// bare point dropped, as --list writes times.
std::string format_microseconds(std::int64_t microseconds) {
  const bool negative = microseconds < 0;
  const std::uint64_t magnitude = negative
                                      ? std::uint64_t{0} - static_cast<std::uint64_t>(microseconds)
                                      : static_cast<std::uint64_t>(microseconds);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 1000000);
  std::uint64_t fraction = magnitude % 1000000;
  if (fraction == 0) return text;
  std::string digits = std::to_string(fraction + 1000000).substr(1);
  while (digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

}  // namespace

std::string format_record_summary(const record_summary& summary) {
  std::string text = "offset\tsize\tdistinct\tminimum\tmaximum\tnever falls\n";
  for (const column_summary& column : summary.columns) {
    text += std::to_string(column.offset);
    text += '\t';
    text += std::to_string(column.size);
    text += '\t';
    text += column.distinct > k_distinct_limit ? "more than " + std::to_string(k_distinct_limit)
                                               : std::to_string(column.distinct);
    text += '\t';
    if (summary.records == 0) {
      text += "-\t-\t-\n";
      continue;
    }
    append_hex(text, column.minimum, column.size);
    text += '\t';
    append_hex(text, column.maximum, column.size);
    text += column.never_falls ? "\tyes\n" : "\tno\n";
  }
  text += "\nrecords\tsteps\tminimum\tmaximum\tmedian\n";
  text += std::to_string(summary.records);
  text += '\t';
  text += std::to_string(summary.steps.steps);
  const step_summary& steps = summary.steps;
  if (steps.steps == 0) {
    text += "\t-\t-\t-\n";
    return text;
  }
  text += '\t' + format_exact_seconds(steps.minimum);
  text += '\t' + format_exact_seconds(steps.maximum);
  text += '\t';
  text += steps.median_known ? format_microseconds(steps.median) : "unknown";
  text += '\n';
  return text;
}

}  // namespace commercial
