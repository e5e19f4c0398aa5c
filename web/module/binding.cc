// binding: the functions the page's JavaScript calls, over the two cores.
// Output goes out in chunks as the cores write it (Module.onOutput), each
// message as soon as it is made (Module.onMessage), so that no output is
// ever held whole in the module's memory.
#include <emscripten.h>
#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "commercial/core/message_sink.h"
#include "common/byte_sink.h"
#include "common/unique_fd.h"
#include "guidedump/core/local_time.h"
#include "guidedump/core/messages.h"
#include "guidedump/core/output_forms.h"
#include "web/module/index_pass.h"

// A copy of the bytes goes to the page; the view into the heap does not
// outlive the call.
EM_JS(void, js_output, (const char* data, std::size_t size),
      { Module.onOutput(HEAPU8.slice(data, data + size)); });

EM_JS(void, js_message, (int kind, const char* data, std::size_t size),
      { Module.onMessage(kind, HEAPU8.slice(data, data + size)); });

// The whole file name of the module's file system goes to the page, and
// the file is removed.
EM_JS(void, js_output_file, (const char* name), {
  const path = UTF8ToString(name);
  Module.onOutput(FS.readFile(path));
  FS.unlink(path);
});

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

// Form numbers as the JavaScript names them.
enum class form_number { listing = 0, json = 1, xmltv = 2, check = 3 };

constexpr int k_status_write_error = 1;
constexpr int k_status_damaged = 3;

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

class js_index_messages final : public commercial::message_sink {
 public:
  void report(std::string_view text) override { js_message(0, text.data(), text.size()); }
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

std::unique_ptr<guidedump::snapshot_output> make_form(form_number form, orvane::byte_sink& out,
                                                      guidedump::message_sink& next) {
  switch (form) {
    case form_number::json:
      return std::make_unique<guidedump::json_output>(out, next);
    case form_number::xmltv:
      return std::make_unique<guidedump::xmltv_output>(out, next);
    case form_number::check:
      return std::make_unique<guidedump::check_output>(next);
    case form_number::listing:
      break;
  }
  return std::make_unique<guidedump::listing_output>(out, browser_local_time, next);
}

}  // namespace

extern "C" {

// `guidedump [--json|--xmltv|--check] NAME` over the size bytes of a
// snapshot. Returns the program's exit status.
EMSCRIPTEN_KEEPALIVE int guidedump_run(int form, const char* name, const std::uint8_t* bytes,
                                       std::size_t size) {
  js_sink out;
  js_snapshot_messages messages;
  const auto number = static_cast<form_number>(form);
  const std::unique_ptr<guidedump::snapshot_output> output = make_form(number, out, messages);
  guidedump::dump_input(*output, name, {bytes, size});
  if (output->finish() != 0) return k_status_write_error;
  return output->damaged() ? k_status_damaged : 0;
}

// `commercial --list[=ffmetadata] -f MASK NAME` over the index file name of
// the module's file system. Returns the program's exit status.
EMSCRIPTEN_KEEPALIVE int commercial_list(const char* name, int ffmetadata, std::uint32_t mask) {
  js_index_messages messages;
  const char* const listing_name = "/tmp/listing";
  int status = 0;
  {
    orvane::unique_fd listing(open(listing_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!listing.valid()) return 1;
    const auto format =
        ffmetadata != 0 ? commercial::listing_format::ffmetadata : commercial::listing_format::edl;
    status = viewer::list_index_file(name, format, mask, listing.get(), messages);
  }
  js_output_file(listing_name);
  return status;
}

// `commercial --edl LIST_NAME [--replace] -f MASK NAME`, in place in the
// module's file system; the list's text is the size bytes at list.
EMSCRIPTEN_KEEPALIVE int commercial_mark(const char* name, const char* list_name, const char* list,
                                         std::size_t size, int replace, std::uint32_t mask) {
  js_index_messages messages;
  return viewer::mark_index_file(name, std::string_view(list, size), list_name, replace != 0, mask,
                                 messages);
}

}  // extern "C"
