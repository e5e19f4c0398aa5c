// Arbitrary bytes through the break-list reader. The first byte chooses
// where the bytes are cut in two before they are fed, so that lines split
// across reads are tried too, and the options: with bit 5 set a rate of 25
// frames a second; from 0xC0 on, also a format forced by its low three bits
// (and with bit 3 a rate of 30000/1001 instead). Checked on every run: the list is either
// refused with a message that names the list and a line, or read as sorted
// spans, none empty, none overlapping or touching; both cuts give the same
// result; every span's ends print and read back as the same nanoseconds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commercial/core/break_list.h"
#include "commercial/core/exact_time.h"

using namespace commercial;

namespace {

break_list_options options_of(std::uint8_t choice) {
  constexpr list_format k_forced[] = {
      list_format::edl,      list_format::comskip, list_format::ffmetadata, list_format::videoredo,
      list_format::beyondtv, list_format::vdr,     list_format::chapters,   list_format::automatic};
  break_list_options options;
  if ((choice & 0x20) != 0) {
    options.rate = frame_rate{25, 1};
    options.rate_text = "25";
  }
  if (choice >= 0xC0) {
    options.format = k_forced[choice & 7];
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

bool read_in_two(std::string_view text, std::size_t cut, const break_list_options& options,
                 break_list& list, std::string& error) {
  break_list_reader reader("list.edl", options);
  const bool fed = reader.feed(text.substr(0, cut)) && reader.feed(text.substr(cut));
  if (fed && reader.finish(list)) return true;
  error = reader.error();
  return false;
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
  const bool whole_ok = parse_break_list(text, "list.edl", whole, whole_error, options);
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
