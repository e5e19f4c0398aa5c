// Arbitrary bytes through the marking pass. The first 14 bytes choose the
// window, the mode, the mask and the block size; the rest is the index
// stream. The pass must give, record by record, what a plain reference of
// the same pass gives, as a stream output and in place, and copy a trailing
// fragment unchanged. The same index through --records must give the line
// of each record that a plain reference writes, and --records=summary each
// byte's values and the steps' median that a plain count gives.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commercial/cli/index_stream.h"
#include "commercial/core/break_marking.h"
#include "commercial/core/exact_time.h"
#include "commercial/core/marking.h"
#include "commercial/core/record_rows.h"
#include "commercial/core/record_summary.h"
#include "commercial/testing/index_testing.h"
#include "common/unique_fd.h"

using namespace commercial;

namespace {

std::uint32_t take_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The seconds of a difference, the plain way: one double multiplication up
// to 2^53 ns; beyond, a long double estimate and its neighbours, the one that
// is provably nearest.
double reference_seconds(std::int64_t difference) {
  const std::int64_t limit = std::int64_t{1} << 53;
  if (difference >= -limit && difference <= limit) return static_cast<double>(difference) * 1e-9;
  const std::uint64_t magnitude = difference < 0 ? 0 - static_cast<std::uint64_t>(difference)
                                                 : static_cast<std::uint64_t>(difference);
  const auto estimate =
      static_cast<double>(static_cast<long double>(magnitude) * static_cast<long double>(1e-9));
  for (const double candidate :
       {estimate, std::nextafter(estimate, 0.0), std::nextafter(estimate, 1e300)}) {
    if (is_correctly_rounded(magnitude, candidate)) return difference < 0 ? -candidate : candidate;
  }
  std::abort();
}

// The pass record by record, straight from its description.
std::string reference_pass(const std::uint8_t* data, std::size_t size, std::uint32_t start,
                           std::uint32_t end, bool add, std::uint32_t mask) {
  std::string out(reinterpret_cast<const char*>(data), size);
  std::uint64_t base = 0;
  for (std::size_t n = 0; (n + 1) * 32 <= size; ++n) {
    if (n == 0) continue;
    std::uint64_t timestamp = 0;
    for (int i = 0; i < 8; ++i)
      timestamp = timestamp << 8 | data[n * 32 + 16 + static_cast<std::size_t>(i)];
    if (n == 1) base = timestamp;
    const double seconds = reference_seconds(static_cast<std::int64_t>(timestamp - base));
    if (seconds >= start && seconds <= end) {
      auto flag = static_cast<std::uint8_t>(out[n * 32 + 1]);
      const auto bits = static_cast<std::uint8_t>(mask & 0xFF);
      flag = static_cast<std::uint8_t>(add ? flag | bits : flag & ~bits);
      out[n * 32 + 1] = static_cast<char>(flag);
    }
  }
  return out;
}

std::uint64_t timestamp_at(const std::uint8_t* record) {
  std::uint64_t timestamp = 0;
  for (std::size_t i = 0; i < 8; ++i) timestamp = timestamp << 8 | record[16 + i];
  return timestamp;
}

// The lines of --records, written the plain way.
std::string reference_rows(const std::uint8_t* data, std::size_t size) {
  std::string out;
  const std::size_t records = size / 32;
  if (records == 0) return out;
  char hex[3];
  out += "# header\t";
  for (std::size_t i = 0; i < 32; ++i) {
    std::snprintf(hex, sizeof hex, "%02x", data[i]);
    out += hex;
  }
  out += "\n";
  const std::uint64_t base = records > 1 ? timestamp_at(data + 32) : 0;
  for (std::size_t n = 1; n < records; ++n) {
    const std::uint8_t* r = data + 32 * n;
    out += std::to_string(n) + "\t" +
           format_exact_seconds(static_cast<std::int64_t>(timestamp_at(r) - base)) + "\t";
    std::snprintf(hex, sizeof hex, "%02x", r[1]);
    out += std::string(hex) + "\t";
    for (std::size_t i = 0; i < 32; ++i) {
      if (i == 1 || (i >= 16 && i < 24)) continue;
      std::snprintf(hex, sizeof hex, "%02x", r[i]);
      out += hex;
    }
    out += "\n";
  }
  return out;
}

// The summary against plain counts: each byte's distinct values, least and
// greatest, and the steps' lower median in whole microseconds.
void check_summary(std::uint8_t* data, std::size_t size, std::size_t block_size) {
  std::span<std::uint8_t> bytes(data, size);
  memory_records input(bytes, block_size);
  std::unique_ptr<memory_records> again;
  record_summary summary;
  break_pass_result result;
  const read_index_again read_again = [&]() -> record_source* {
    again = std::make_unique<memory_records>(bytes, block_size);
    return again.get();
  };
  if (summarise_records(input, read_again, summary, result) != 0) std::abort();
  const std::size_t records = size / 32;
  if (summary.records != (records == 0 ? 0 : records - 1) || summary.columns.size() != 60)
    std::abort();
  for (std::size_t offset = 0; offset < 32 && records > 1; ++offset) {
    std::set<std::uint8_t> values;
    for (std::size_t n = 1; n < records; ++n) values.insert(data[32 * n + offset]);
    const column_summary& column = summary.columns[offset];
    if (column.distinct != values.size() || column.minimum != *values.begin() ||
        column.maximum != *values.rbegin()) {
      std::abort();
    }
  }
  if (records < 3) {
    if (summary.steps.steps != 0) std::abort();
    return;
  }
  std::vector<std::int64_t> steps;
  for (std::size_t n = 2; n < records; ++n) {
    const auto step =
        static_cast<std::int64_t>(timestamp_at(data + 32 * n) - timestamp_at(data + 32 * (n - 1)));
    steps.push_back(step / 1000 - (step % 1000 < 0 ? 1 : 0));
  }
  std::sort(steps.begin(), steps.end());
  if (!summary.steps.median_known || summary.steps.median != steps[(steps.size() - 1) / 2])
    std::abort();
}

orvane::unique_fd memory_file(const std::uint8_t* data, std::size_t size) {
  orvane::unique_fd fd(memfd_create("index", MFD_CLOEXEC));
  if (!fd.valid()) std::abort();
  if (size != 0 && write(fd.get(), data, size) != static_cast<ssize_t>(size)) std::abort();
  lseek(fd.get(), 0, SEEK_SET);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 14) return 0;
  marking_options options;
  options.start = take_u32(data);
  options.end = take_u32(data + 4);
  options.add = (data[8] & 1) == 0;
  options.mask = take_u32(data + 9);
  const std::size_t block_size = 32 * (1 + std::size_t{data[13]} % 8);
  // Small starts and ends now and then, so that windows meet real times.
  if ((data[8] & 2) != 0) {
    options.start %= 64;
    options.end %= 256;
  }
  const std::uint8_t* index = data + 14;
  const std::size_t index_size = size - 14;
  const std::string expected =
      reference_pass(index, index_size, options.start, options.end, options.add, options.mask);

  {
    orvane::unique_fd in = memory_file(index, index_size);
    orvane::unique_fd out = memory_file(nullptr, 0);
    index_input records_in(in.get(), 0, block_size);
    index_output records_out = index_output::stream(out.get());
    std::vector<time_span> spans;
    break_pass_result result;
    if (run_break_pass(records_in, &records_out, window_pass_options(options, spans), nullptr,
                       result) != 0) {
      std::abort();
    }
    if (result.records != index_size / 32 || result.fragment_bytes != index_size % 32) std::abort();
    if (contents(out.get()) != expected) std::abort();
  }
  {
    orvane::unique_fd in = memory_file(index, index_size);
    orvane::unique_fd same = memory_file(index, index_size);
    index_input records_in(in.get(), 0, block_size);
    index_output records_out = index_output::in_place(same.get());
    std::vector<time_span> spans;
    break_pass_result result;
    if (run_break_pass(records_in, &records_out, window_pass_options(options, spans), nullptr,
                       result) != 0) {
      std::abort();
    }
    if (contents(same.get()) != expected) std::abort();
  }
  {
    std::vector<std::uint8_t> copy(index, index + index_size);
    memory_records records_in(copy, block_size);
    orvane::memory_sink rows;
    break_pass_result result;
    if (write_record_rows(records_in, rows, result) != 0) std::abort();
    if (rows.bytes() != reference_rows(index, index_size)) std::abort();
    if (result.fragment_bytes != index_size % 32) std::abort();
    check_summary(copy.data(), copy.size(), block_size);
  }
  return 0;
}
