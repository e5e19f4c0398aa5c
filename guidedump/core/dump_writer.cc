#include "guidedump/core/dump_writer.h"

#include "guidedump/core/null_writer.h"

namespace {

// What the dump routines print through before a writer is chosen.
null_writer g_silent;

}  // namespace

dump_writer* g_dump_writer = &g_silent;

void dump_set_writer(dump_writer* writer) { g_dump_writer = writer != nullptr ? writer : &g_silent; }
dump_writer& dump_current_writer() { return *g_dump_writer; }
