// index_record: decoding and encoding of the 32-byte index record.
#include "commercial/index_record.h"

// Fields are read in stored order, so their widths fix the layout: timestamp, for one, starts at
// byte 16. The size is checked once for the whole record, and record is assigned only at the end,
// so a return of 0 leaves it untouched.
int read_index_record(be_cursor& cursor, index_record& record) {
  if (!cursor.has(k_index_record_size)) return 0;
  index_record r;
  r.unknown_0 = get_u8(cursor);
  r.flag_byte = get_u8(cursor);
  r.unknown_2 = get_u16(cursor);
  r.unknown_4 = get_u8(cursor);
  r.unknown_5 = get_u8(cursor);
  r.unknown_6 = get_u16(cursor);
  r.unknown_8 = get_u32(cursor);
  r.unknown_12 = get_u32(cursor);
  r.timestamp = get_u64(cursor);
  r.unknown_24 = get_u64(cursor);
  record = r;
  return 1;
}

// Must keep the order and widths of read_index_record, or a record decoded, changed and written
// back would have its fields shifted.
int write_index_record(be_out_cursor& cursor, const index_record& record) {
  if (!cursor.has(k_index_record_size)) return 0;
  put_u8(cursor, record.unknown_0);
  put_u8(cursor, record.flag_byte);
  put_u16(cursor, record.unknown_2);
  put_u8(cursor, record.unknown_4);
  put_u8(cursor, record.unknown_5);
  put_u16(cursor, record.unknown_6);
  put_u32(cursor, record.unknown_8);
  put_u32(cursor, record.unknown_12);
  put_u64(cursor, record.timestamp);
  put_u64(cursor, record.unknown_24);
  return 1;
}
