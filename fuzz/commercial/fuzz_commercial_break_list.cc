// Arbitrary bytes through the break-list reader. The first byte chooses
// where the bytes are cut in two before they are fed, so that lines split
// across reads are tried too, and the options: with bit 5 set a rate of 25
// frames a second; from 0xC0 on, also a format forced by its low three bits
// (and with bit 3 a rate of 30000/1001 instead). Checked on every run: the list is either
// refused with a message that names the list and a line, or read as sorted
// spans, none empty, none overlapping or touching; both cuts give the same
// result; every span's ends print and read back as the same nanoseconds;
// and in both reads the bytes live in operator new never pass 64 KiB and
// 64 bytes for each break read, whatever the list's size.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "commercial/core/exact_time.h"
#include "commercial/core/lists/break_list.h"

using namespace commercial;

namespace {

// The bytes live in operator new, and the most live at once since the count
// was last reset. Each block carries its size in a header of its own.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
constexpr std::size_t k_header = alignof(std::max_align_t);

void* counted_new(std::size_t size) {
  void* block = std::malloc(size + k_header);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t live = g_live.fetch_add(size, std::memory_order_relaxed) + size;
  std::size_t peak = g_peak.load(std::memory_order_relaxed);
  while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return static_cast<unsigned char*>(block) + k_header;
}

void counted_delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  void* block = static_cast<unsigned char*>(pointer) - k_header;
  g_live.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* pointer) noexcept { counted_delete(pointer); }
void operator delete[](void* pointer) noexcept { counted_delete(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { counted_delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { counted_delete(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { counted_delete(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { counted_delete(pointer); }

namespace {

// The reader's bound: its memory follows the breaks it reads, not the
// list's size.
constexpr std::size_t k_memory_base = 64 * 1024;
constexpr std::size_t k_memory_per_break = 64;

break_list_options options_of(std::uint8_t choice) {
  break_list_options options;
  if ((choice & 0x20) != 0) {
    options.rate = frame_rate{25, 1};
    options.rate_text = "25";
  }
  if (choice >= 0xC0) {
    // A row of the formats' table, or past its end recognition.
    const std::size_t forced = choice & 7u;
    options.format =
        forced < k_list_formats.size() ? k_list_formats[forced].format : list_format::automatic;
    if ((choice & 8) != 0) {
      options.rate = frame_rate{30000, 1001};
      options.rate_text = "30000/1001";
    }
  }
  return options;
}

// "list.edl:LINE: what" or, for a fault of the whole list, "list.edl: what".
bool names_the_list(const std::string& error) {
  constexpr std::string_view k_name = "list.edl:";
  if (error.rfind(k_name, 0) != 0) return false;
  std::size_t at = k_name.size();
  if (at < error.size() && error[at] == ' ') return error.size() > at + 1;
  const std::size_t digits = at;
  while (at < error.size() && error[at] >= '0' && error[at] <= '9') ++at;
  return at > digits && error.compare(at, 2, ": ") == 0 && error.size() > at + 2;
}

// Reads the list fed in two pieces, cut apart at cut, and aborts when the
// bytes the read holds at once ever pass the bound for the breaks it read.
bool read_in_two(std::string_view text, std::size_t cut, const break_list_options& options,
                 break_list& list, std::string& error) {
  const std::size_t base = g_live.load();
  g_peak.store(base);
  bool read = false;
  std::size_t breaks = 0;
  {
    break_list_reader reader("list.edl", options);
    read = reader.feed(text.substr(0, cut)) && reader.feed(text.substr(cut)) && reader.finish(list);
    if (!read) error = reader.error();
    breaks = reader.breaks_read();
  }
  if (g_peak.load() - base > k_memory_base + k_memory_per_break * breaks) std::abort();
  return read;
}

void check_reads_back(std::int64_t nanoseconds) {
  const std::string text = format_exact_seconds(nanoseconds);
  exact_time time;
  if (parse_exact_time(text, time) != time_status::ok) std::abort();
  if (first_nanosecond_from(time) != nanoseconds || last_nanosecond_to(time) != nanoseconds)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = text.empty() ? 0 : data[0] % (text.size() + 1);
  const break_list_options options = options_of(data[0]);

  break_list whole;
  std::string whole_error;
  const bool whole_ok = read_in_two(text, text.size(), options, whole, whole_error);
  break_list pieces;
  std::string pieces_error;
  const bool pieces_ok = read_in_two(text, cut, options, pieces, pieces_error);
  if (whole_ok != pieces_ok || whole_error != pieces_error) std::abort();
  if (!whole_ok) {
    if (!names_the_list(whole_error)) std::abort();
    return 0;
  }
  if (whole.breaks.size() != pieces.breaks.size() || whole.skipped != pieces.skipped) std::abort();
  for (std::size_t i = 0; i < whole.breaks.size(); ++i) {
    const time_span& s = whole.breaks[i];
    if (s.first != pieces.breaks[i].first || s.last != pieces.breaks[i].last) std::abort();
    if (s.first > s.last) std::abort();
    if (i != 0 && s.first <= whole.breaks[i - 1].last + 1) std::abort();
    check_reads_back(s.first);
    check_reads_back(s.last);
  }
  return 0;
}
