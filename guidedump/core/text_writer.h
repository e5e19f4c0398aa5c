#pragma once
// The text listing: the only code that knows its line forms and its indent.
//
// Value lines are: indent, label padded to 24 columns, a tab, the value
// part, a newline. Blocks are "label {" ... "}", each level two spaces
// deeper. Hexadecimal digits are lower case. Fields without a label have no
// line, and records that are absent print nothing. Times are shown in the
// local time that local_time gives.

#include <cstddef>
#include <cstdint>

#include "guidedump/core/dump_writer.h"
#include "guidedump/core/local_time.h"
#include "guidedump/core/local_time_cache.h"
#include "guidedump/core/output_buffer.h"

namespace guidedump {

class text_writer final : public dump_writer {
 public:
  // zone_fixed: local_time's zone stays the same while the writer lives,
  // so that the hours converted may be kept for the whole listing.
  text_writer(output_buffer& out, local_time_function local_time, bool zone_fixed = false)
      : out_(out), local_time_(local_time, zone_fixed) {}

  void open_input(const char* name) override;
  void close_input() override;
  void open_block(const dump_field& field) override;
  void close_block() override;
  void open_list(const dump_field& field) override { open_block(field); }
  void close_list() override { close_block(); }
  void absent(const dump_field&) override {}
  bool unread(const dump_field&) override { return true; }

  void u8(const dump_field& field, std::uint32_t value) override;
  void u16(const dump_field& field, std::uint32_t value) override;
  void u32(const dump_field& field, std::uint32_t value) override;
  void u64(const dump_field& field, std::uint64_t value) override;
  void time(const dump_field& field, std::uint32_t value) override;
  void text(const dump_field& field, const char* text, std::size_t size) override;
  void enumeration(const dump_field& field, std::uint32_t value,
                   const enumeration_table& table) override;
  void flags(const dump_field& field, std::uint32_t value, const named_value* table) override;

  int flush() override { return out_.flush(); }

 private:
  template <typename Format>
  void put_formatted(std::size_t room, Format format);
  template <typename Format>
  void put_formatted_after_flush(std::size_t room, Format format);
  [[gnu::noinline]] void measured_block_line(const char* label);
  [[gnu::noinline]] void keep_date(std::uint32_t value);
  char* begin_line(const dump_field& field, std::size_t room);
  char* begin_measured_line(const char* label, std::size_t room);
  template <typename Format>
  void line(const dump_field& field, std::size_t room, Format format);
  template <typename Format>
  void measured_line(const dump_field& field, std::size_t room, Format format);
  [[gnu::noinline]] void long_text_line(const dump_field& field, const char* text,
                                        std::size_t size);
  [[gnu::noinline]] void long_name_line(const dump_field& field, std::uint32_t value,
                                        const value_name& found);
  void hex_and_decimal_line(const dump_field& field, std::uint32_t value, std::size_t digits);
  void set_depth(std::size_t depth);

  output_buffer& out_;
  local_time_cache local_time_;  // one call of the zone's function per hour
  // The last time value whose date was formatted, and that date: runs of
  // equal values copy it.
  std::uint32_t date_value_ = 0;
  std::size_t date_size_ = 0;  // 0: none kept
  char date_[32] = {};
  // Blocks with a line of their own that are open; the indent is clamped
  // to sixteen levels.
  std::size_t depth_ = 0;
  std::size_t indent_ = 0;  // its width in columns
  // For each open block, whether it printed an opening line (and so
  // prints a closing one); blocks deeper than this are taken as printed.
  static constexpr std::size_t k_max_open = 64;
  bool printed_[k_max_open] = {};
  std::size_t open_ = 0;
};

}  // namespace guidedump
