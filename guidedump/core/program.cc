// Module "program": the program record of a show.
#include "guidedump/core/program.h"

#include "guidedump/core/cg.h"
#include "guidedump/core/soft_check.h"
namespace guidedump {
namespace {

constexpr const char* k_module = "program";

}  // namespace

// Program record, 272 bytes:
//   0 u32 struct_size   4 u32 unknown1   8 u32 isvalid   12 u32 tuning
//  16 256 bytes fixed_program_record (module "cg")
// An empty record is all zero; its checks are made only when struct_size is
// non-zero, after those of the packed data.
int parse_program_record(orvane::be_cursor& cursor, program_record& record, message_sink& messages) {
  if (!cursor.has(k_program_record_size)) return -1;
  orvane::be_cursor in = cursor;
  program_record local{};
  program_record* const prog = &local;

  prog->struct_size = get_u32(in);
  prog->unknown1 = get_u32(in);
  prog->isvalid = get_u32(in);
  prog->tuning = get_u32(in);
  if (parse_fixed_program_record(in, prog->fixed_program_record, messages) < 0) return -1;

  if (prog->struct_size != 0) {
    SOFT_CHECK(messages, prog->struct_size == 272);
    SOFT_CHECK(messages, prog->unknown1 == 1);
    SOFT_CHECK(messages, prog->isvalid == 1);
  }

  record = local;
  cursor = in;
  return 0;
}

}  // namespace guidedump
