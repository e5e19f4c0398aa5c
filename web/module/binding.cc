// binding: the functions the page's JavaScript calls, over the two cores.
// Output goes out in chunks as the cores write it (Module.onOutput), each
// message as soon as it is made (Module.onMessage), so that no output is
// ever held whole in the module's memory.
#include <emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commercial/core/exact_time.h"
#include "commercial/core/index_record.h"
#include "commercial/core/index_summary.h"
#include "commercial/core/lists/comskip_list.h"
#include "commercial/core/lists/list_formats.h"
#include "commercial/core/record_rows.h"
#include "commercial/core/record_summary.h"
#include "common/byte_sink.h"
#include "common/message_sink.h"
#include "guidedump/core/exit_status.h"
#include "guidedump/core/guide.h"
#include "guidedump/core/local_time.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/output_form_table.h"
#include "guidedump/core/output_forms.h"
#include "web/module/file_source.h"
#include "web/module/index_pass.h"

// A view of the bytes in the heap goes to the page, valid only until the
// callback returns: whoever keeps a chunk copies it, so that the stream of
// output costs no copy out of the heap.
EM_JS(void, js_output, (const char* data, std::size_t size),
      { Module.onOutput(HEAPU8.subarray(data, data + size)); });

EM_JS(void, js_output_form,
      (const char* word, std::size_t word_size, int has_option, const char* name,
       std::size_t name_size, const char* type, std::size_t type_size, const char* suffix,
       std::size_t suffix_size, double factor),
      {
        Module.onOutputForm(UTF8ToString(word, word_size), has_option,
                            UTF8ToString(name, name_size), UTF8ToString(type, type_size),
                            UTF8ToString(suffix, suffix_size), factor);
      });

EM_JS(void, js_message, (int kind, const char* data, std::size_t size),
      { Module.onMessage(kind, HEAPU8.slice(data, data + size)); });

// The browser's local time of seconds since 1970 (Date's own time zone and
// 64-bit range), as year, month, day, hour, minute, second and the offset
// from UTC that those fields imply. Returns 0 outside Date's range. Date.UTC
// reads the years 0 to 99 as 1900 to 1999, so those take the setters.
EM_JS(int, js_local_time, (double seconds, int* fields), {
  const ms = seconds * 1000;
  const local = new Date(ms);
  const year = local.getFullYear();
  if (isNaN(year)) return 0;
  const month = local.getMonth();
  const day = local.getDate();
  const hour = local.getHours();
  const minute = local.getMinutes();
  const second = local.getSeconds();
  let asUtc;
  if (year >= 100) {
    asUtc = Date.UTC(year, month, day, hour, minute, second);
  } else {
    const date = new Date(0);
    date.setUTCFullYear(year, month, day);
    date.setUTCHours(hour, minute, second, 0);
    asUtc = date.getTime();
  }
  const at = fields >> 2;
  HEAP32[at] = year;
  HEAP32[at + 1] = month + 1;
  HEAP32[at + 2] = day;
  HEAP32[at + 3] = hour;
  HEAP32[at + 4] = minute;
  HEAP32[at + 5] = second;
  HEAP32[at + 6] = (asUtc - ms) / 1000;
  return 1;
});

namespace {

using guidedump::k_status_damaged;
using guidedump::k_status_ok;
using guidedump::k_status_write_error;
// Not a status of the program: the file could not be read.
constexpr int k_status_unread = -1;

class js_sink final : public orvane::byte_sink {
 public:
  using byte_sink::write;
  int write(std::string_view bytes) override {
    js_output(bytes.data(), bytes.size());
    return 0;
  }
};

class js_snapshot_messages final : public guidedump::message_sink {
 public:
  void report(guidedump::message_kind kind, std::string_view line) override {
    js_message(static_cast<int>(kind), line.data(), line.size());
  }
};

// commercial's messages go to the page as standard error shows them, each
// line with its line feed.
class js_index_messages final : public orvane::message_sink {
 public:
  void report(orvane::message_kind kind, std::string_view line) override {
    std::string text(line);
    text += '\n';
    js_message(static_cast<int>(kind), text.data(), text.size());
  }
};

bool browser_local_time(std::int64_t seconds, guidedump::broken_down_time& out) {
  int fields[7] = {};
  if (js_local_time(static_cast<double>(seconds), fields) == 0) return false;
  out.year = fields[0];
  out.month = fields[1];
  out.day = fields[2];
  out.hour = fields[3];
  out.minute = fields[4];
  out.second = fields[5];
  out.utc_offset = fields[6];
  return true;
}

// Nanoseconds from the page, held within what the core's offsets hold.
std::int64_t clamped_nanoseconds(double offset) {
  constexpr double k_bound = 9.2e18;
  if (!(offset > -k_bound)) return -static_cast<std::int64_t>(k_bound);
  if (offset > k_bound) return static_cast<std::int64_t>(k_bound);
  return static_cast<std::int64_t>(offset);
}

// The form whose place in the table the page gave (the listing for a number
// outside it), over out.
std::unique_ptr<guidedump::snapshot_output> make_output(int form, orvane::byte_sink& out,
                                                        guidedump::message_sink& next) {
  const std::size_t count = guidedump::output_form_rows().size();
  const auto chosen = form >= 0 && static_cast<std::size_t>(form) < count
                          ? static_cast<guidedump::output_form>(form)
                          : guidedump::output_form::text;
  return guidedump::make_output(chosen, out, browser_local_time, next);
}

}  // namespace

extern "C" {

// guidedump's output forms, each row of the table to Module.onOutputForm in
// its order: a form's number in the calls below is its place.
EMSCRIPTEN_KEEPALIVE void guidedump_output_forms() {
  for (const guidedump::output_form_row& row : guidedump::output_form_rows()) {
    js_output_form(row.word.data(), row.word.size(), row.has_option ? 1 : 0, row.name.data(),
                   row.name.size(), row.mime_type.data(), row.mime_type.size(), row.suffix.data(),
                   row.suffix.size(), static_cast<double>(row.factor));
  }
}

// `guidedump [--json|--xmltv|--check] NAME` (the form by its place in the
// table) over the size bytes of a snapshot. Returns the program's exit status.
EMSCRIPTEN_KEEPALIVE int guidedump_run(int form, const char* name, const std::uint8_t* bytes,
                                       std::size_t size) {
  js_sink out;
  js_snapshot_messages messages;
  const std::unique_ptr<guidedump::snapshot_output> output = make_output(form, out, messages);
  guidedump::dump_input(*output, name, {bytes, size});
  if (output->finish() != 0) return k_status_write_error;
  return output->damaged() ? k_status_damaged : k_status_ok;
}

// `guidedump [--json|--xmltv|--check] NAME` over a snapshot of size bytes
// that Module.onRead gives in pieces, parsed as guidedump_run parses bytes
// in memory. Returns the program's exit status, or -1 when a read failed.
EMSCRIPTEN_KEEPALIVE int guidedump_read(int form, const char* name, double size) {
  js_sink out;
  js_snapshot_messages messages;
  const std::unique_ptr<guidedump::snapshot_output> output = make_output(form, out, messages);
  output->begin_input(name);
  viewer::file_source in;
  const guidedump::parse_end end =
      guidedump::dump_pieces(in, *output, static_cast<std::uint64_t>(size));
  if (end == guidedump::parse_end::read_error) return k_status_unread;
  output->end_input();
  if (output->finish() != 0) return k_status_write_error;
  return output->damaged() ? k_status_damaged : k_status_ok;
}

// `commercial --list=FORMAT [--fps=RATE] -f MASK NAME` over the size bytes
// of the index file name: format a name of the writers' table, rate ""
// for none. Returns the program's exit status.
EMSCRIPTEN_KEEPALIVE int commercial_list(const char* name, std::uint8_t* bytes, std::size_t size,
                                         const char* format, const char* rate, std::uint32_t mask) {
  js_sink listing;
  js_index_messages messages;
  return viewer::list_index({bytes, size}, name, format, rate, mask, listing, messages);
}

// `commercial --edl LIST_NAME [--edl-format=FORMAT] [--fps=RATE] [--replace]
// -f MASK NAME`, in place in the size bytes of the index file name; the
// list's text is the list_size bytes at list, format a name of the readers'
// table ("" to recognise it), rate "" for none. Returns the program's exit
// status.
EMSCRIPTEN_KEEPALIVE int commercial_mark(const char* name, std::uint8_t* bytes, std::size_t size,
                                         const char* list_name, const char* list,
                                         std::size_t list_size, const char* format,
                                         const char* rate, int replace, std::uint32_t mask) {
  js_index_messages messages;
  return viewer::mark_index({bytes, size}, name, std::string_view(list, list_size), list_name,
                            format, rate, replace != 0, mask, messages);
}

// The break-list formats' tables, row by row: the formats read (name, may
// count frames at a rate, suffixes) and the forms written (name, needs a
// rate). The names and suffixes are the tables' string literals, each
// ended by its NUL.
EMSCRIPTEN_KEEPALIVE std::size_t commercial_read_format_count() {
  return commercial::k_list_formats.size();
}
EMSCRIPTEN_KEEPALIVE const char* commercial_read_format_name(std::size_t row) {
  return commercial::k_list_formats[row].name.data();
}
EMSCRIPTEN_KEEPALIVE int commercial_read_format_uses_rate(std::size_t row) {
  return commercial::k_list_formats[row].uses_rate ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const char* commercial_read_format_suffixes(std::size_t row) {
  return commercial::k_list_formats[row].suffixes.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t commercial_write_format_count() {
  return commercial::k_list_writers.size();
}
EMSCRIPTEN_KEEPALIVE const char* commercial_write_format_name(std::size_t row) {
  return commercial::k_list_writers[row].name.data();
}
EMSCRIPTEN_KEEPALIVE int commercial_write_format_needs_rate(std::size_t row) {
  return commercial::k_list_writers[row].needs_fps ? 1 : 0;
}

// The frame rate that the header of the Comskip frame list of size bytes
// at list gives its frames ("FILE PROCESSING COMPLETE <frames> FRAMES AT
// <rate x 100>" its first line), as --fps takes it ("24000/1001" for a
// header of 2397), goes out as text. Returns 0, with nothing out, for a
// list whose first line is no such header.
EMSCRIPTEN_KEEPALIVE int commercial_comskip_header_rate(const char* list, std::size_t size) {
  std::string_view line(list, size);
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  const std::size_t start = line.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return 0;
  line = line.substr(start);
  line = line.substr(0, line.find('\n'));
  if (!line.starts_with(commercial::k_frame_header)) return 0;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  const std::string_view digits = line.substr(line.find_last_of(" \t") + 1);
  std::uint64_t hundredths = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), hundredths);
  if (error != std::errc{} || end != digits.data() + digits.size()) return 0;
  const std::optional<commercial::frame_rate> rate = commercial::comskip_header_rate(hundredths);
  if (!rate) return 0;
  std::string text = std::to_string(rate->numerator);
  if (rate->denominator != 1) text += "/" + std::to_string(rate->denominator);
  js_sink out;
  out.write(text);
  return 1;
}

// The index's records, partial bytes, length and first fall of its times,
// as four numbers at fields; the length in seconds goes out as text.
EMSCRIPTEN_KEEPALIVE void index_summary(const std::uint8_t* bytes, std::size_t size,
                                        double* fields) {
  const commercial::index_summary summary = commercial::summarise_index({bytes, size});
  fields[0] = static_cast<double>(summary.records);
  fields[1] = static_cast<double>(summary.fragment_bytes);
  fields[2] = static_cast<double>(summary.length);
  fields[3] = static_cast<double>(summary.first_fall);
  js_sink out;
  out.write(commercial::format_exact_seconds(summary.length));
}

// The record nearest to offset nanoseconds from record 1 in an index whose
// times rise (0 without a record 1); its offset in seconds goes out as text.
EMSCRIPTEN_KEEPALIVE double index_nearest(const std::uint8_t* bytes, std::size_t size,
                                          double offset) {
  const std::span<const std::uint8_t> index(bytes, size);
  const std::uint64_t n = commercial::nearest_record(index, clamped_nanoseconds(offset));
  if (n == 0) return 0;
  js_sink out;
  out.write(commercial::format_exact_seconds(commercial::record_offset_of(index, n)));
  return static_cast<double>(n);
}

// Record n of an index held within 1 and its last record (0 without a
// record 1); its offset in seconds goes out as text.
EMSCRIPTEN_KEEPALIVE double index_record_time(const std::uint8_t* bytes, std::size_t size,
                                              double n) {
  const std::span<const std::uint8_t> index(bytes, size);
  const std::uint64_t records = size / commercial::k_index_record_size;
  if (records < 2) return 0;
  const double last = static_cast<double>(records - 1);
  const auto record = static_cast<std::uint64_t>(n < 1 ? 1 : n > last ? last : n);
  js_sink out;
  out.write(commercial::format_exact_seconds(commercial::record_offset_of(index, record)));
  return static_cast<double>(record);
}

// The flag bits that any record from record 1 on carries, or-ed together.
EMSCRIPTEN_KEEPALIVE int index_flag_bits(const std::uint8_t* bytes, std::size_t size) {
  const std::size_t records = size / commercial::k_index_record_size;
  unsigned bits = 0;
  for (std::size_t n = 1; n < records; ++n)
    bits |= bytes[n * commercial::k_index_record_size + commercial::k_index_flag_offset];
  return static_cast<int>(bits);
}

// The runs of records from record 1 on whose flag byte has any of bits, as
// --list finds them (a run also ends where time falls): the number of
// them, and the first capacity of them at out as pairs of the first and
// the last record's offsets, in seconds.
EMSCRIPTEN_KEEPALIVE double index_bit_runs(const std::uint8_t* bytes, std::size_t size, int bits,
                                           double* out, double capacity) {
  const std::span<const std::uint8_t> index(bytes, size);
  const std::uint64_t records = size / commercial::k_index_record_size;
  const auto wanted = static_cast<std::uint8_t>(bits);
  const auto room = static_cast<std::uint64_t>(capacity);
  std::uint64_t runs = 0;
  bool in_run = false;
  std::int64_t first = 0;
  std::int64_t last = 0;
  const auto close_run = [&] {
    if (runs < room) {
      out[2 * runs] = static_cast<double>(first) / 1e9;
      out[2 * runs + 1] = static_cast<double>(last) / 1e9;
    }
    ++runs;
    in_run = false;
  };
  for (std::uint64_t n = 1; n < records; ++n) {
    const std::uint8_t flags =
        bytes[n * commercial::k_index_record_size + commercial::k_index_flag_offset];
    const std::int64_t offset = commercial::record_offset_of(index, n);
    if (in_run && ((flags & wanted) == 0 || offset < last)) close_run();
    if ((flags & wanted) == 0) continue;
    if (!in_run) {
      in_run = true;
      first = offset;
    }
    last = offset;
  }
  if (in_run) close_run();
  return static_cast<double>(runs);
}

// Lines first to first + count - 1 of `commercial --records` over the
// index (line 0 the header's, line n record n's), as text; lines past the
// last record are left out.
EMSCRIPTEN_KEEPALIVE void index_records(const std::uint8_t* bytes, std::size_t size, double first,
                                        double count) {
  const std::uint64_t records = size / commercial::k_index_record_size;
  const auto begin = static_cast<std::uint64_t>(first);
  const std::uint64_t end =
      std::min<std::uint64_t>(records, begin + static_cast<std::uint64_t>(count));
  if (begin >= end) return;
  std::uint64_t base = 0;
  if (records > 1) {
    orvane::be_cursor time(
        bytes + commercial::k_index_record_size + commercial::k_index_timestamp_offset, 8);
    base = get_u64(time);
  }
  std::string text;
  for (std::uint64_t n = begin; n < end; ++n) {
    const std::span<const std::uint8_t, 32> record(bytes + n * commercial::k_index_record_size, 32);
    if (n == 0) {
      commercial::append_header_row(text, record);
    } else {
      commercial::append_record_row(text, n, record, base);
    }
  }
  js_sink out;
  out.write(text);
}

// `commercial --records=summary` of the index in memory, as text: the
// further passes that a median of many steps needs read it again.
EMSCRIPTEN_KEEPALIVE void index_records_summary(std::uint8_t* bytes, std::size_t size) {
  const std::span<std::uint8_t> index(bytes, size);
  commercial::memory_records input(index);
  std::unique_ptr<commercial::memory_records> again;
  const commercial::read_index_again read_again = [&]() -> commercial::record_source* {
    again = std::make_unique<commercial::memory_records>(index);
    return again.get();
  };
  commercial::record_summary summary;
  commercial::break_pass_result result;
  commercial::summarise_records(input, read_again, summary, result);
  js_sink out;
  out.write(commercial::format_record_summary(summary));
}

}  // extern "C"
