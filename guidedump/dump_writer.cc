/*
 * Holds the one writer that the dump routines print through. Until dump_set_writer is given one,
 * the pointer leads to a writer that discards its input and reports a successful flush, so callers
 * need no null check.
 */
#include "guidedump/dump_writer.h"

namespace {

// What the dump routines print through before a writer is chosen.
class silent_writer final : public dump_writer {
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

silent_writer g_silent;

}  // namespace

dump_writer* g_dump_writer = &g_silent;

// The writer is borrowed, not owned: pass null before it is destroyed, as guidedump_main does, and
// output goes to the silent one again.
void dump_set_writer(dump_writer* writer) { g_dump_writer = writer != nullptr ? writer : &g_silent; }
dump_writer& dump_current_writer() { return *g_dump_writer; }
