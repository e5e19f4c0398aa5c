#pragma once
// The --check form: no listing, only the messages, and a status that says
// whether every input parsed whole with no soft check.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "guidedump/dump_writer_contract.h"
#include "guidedump/messages.h"

// Writes nothing: the dump routines still walk every record, so the check
// sees every value the listing would show.
class null_writer final : public dump_writer {
 public:
  void open_input(const char*) override {}
  void close_input() override {}
  void open_block(dump_field) override {}
  void close_block() override {}
  void open_list(dump_field) override {}
  void close_list() override {}
  void absent(dump_field) override {}
  void u8(dump_field, std::uint32_t) override {}
  void u16(dump_field, std::uint32_t) override {}
  void u32(dump_field, std::uint32_t) override {}
  void u64(dump_field, std::uint64_t) override {}
  void time(dump_field, std::uint32_t) override {}
  void text(dump_field, const char*, std::size_t) override {}
  void enumeration(dump_field, std::uint32_t, const named_value*) override {}
  void flags(dump_field, std::uint32_t, const named_value*) override {}
  int flush() override { return 0; }
};

// Passes every message on and remembers whether any says the input is
// damaged: a soft check, an input cut short, a section refused. A note
// ("Skipping channel") is normal data; a read error has its own status.
class check_sink final : public message_sink {
 public:
  explicit check_sink(message_sink& next) : next_(next) {}
  void report(message_kind kind, std::string_view line) override {
    if (kind == message_kind::soft_check || kind == message_kind::parse_error) damaged_ = true;
    next_.report(kind, line);
  }
  bool damaged() const { return damaged_; }

 private:
  message_sink& next_;
  bool damaged_ = false;
};
