#pragma once
// The dump writer that writes nothing.

#include <cstddef>
#include <cstdint>

#include "guidedump/core/dump_writer.h"

namespace guidedump {

// Writes nothing: the writer of the forms without a listing. The dump
// routines still walk every record, so --check sees every value the listing
// would show.
class null_writer final : public dump_writer {
 public:
  void open_input(const char*) override {}
  void close_input() override {}
  void open_block(const dump_field&) override {}
  void close_block() override {}
  void open_list(const dump_field&) override {}
  void close_list() override {}
  void absent(const dump_field&) override {}
  bool unread(const dump_field&) override { return true; }
  void u8(const dump_field&, std::uint32_t) override {}
  void u16(const dump_field&, std::uint32_t) override {}
  void u32(const dump_field&, std::uint32_t) override {}
  void u64(const dump_field&, std::uint64_t) override {}
  void time(const dump_field&, std::uint32_t) override {}
  void text(const dump_field&, const char*, std::size_t) override {}
  void enumeration(const dump_field&, std::uint32_t, const enumeration_table&) override {}
  void flags(const dump_field&, std::uint32_t, const named_value*) override {}
  int flush() override { return 0; }
};

}  // namespace guidedump
