#pragma once
// Test helpers for commercial: the first bytes of the files that are plainly
// not an index, written out byte by byte as each format lays them down.

#include <cstddef>
#include <initializer_list>
#include <string>

namespace commercial {

// The bytes of values, each one byte.
inline std::string byte_string(std::initializer_list<unsigned> values) {
  std::string text;
  for (unsigned v : values) text += static_cast<char>(v);
  return text;
}

// count MPEG transport stream packets, each the sync byte 0x47 and 187
// bytes of fill.
inline std::string ts_packets(std::size_t count, char fill = '\x10') {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += '\x47' + std::string(187, fill);
  return text;
}

// count m2ts packets: a 4-byte arrival time stamp (rising, as a recorder
// writes it), then a transport stream packet of 188 bytes.
inline std::string m2ts_packets(std::size_t count, char fill = '\x10') {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    const auto stamp = static_cast<unsigned>(0x0A000000 + i * 2700);
    text += byte_string({stamp >> 24 & 0x3F, stamp >> 16 & 0xFF, stamp >> 8 & 0xFF, stamp & 0xFF});
    text += ts_packets(1, fill);
  }
  return text;
}

// An MPEG-2 pack header without stuffing, an MPEG-1 one, and the start of
// a system header to follow either.
inline const std::string k_mpeg2_pack = byte_string(
    {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8});
inline const std::string k_mpeg1_pack =
    byte_string({0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x00, 0x01});
inline const std::string k_system_header = byte_string({0x00, 0x00, 0x01, 0xBB, 0x00, 0x12});

// An MP4 file type box of brand "isom".
inline const std::string k_mp4_ftyp = byte_string({0x00, 0x00, 0x00, 0x18}) + "ftypisom" +
                                      byte_string({0x00, 0x00, 0x02, 0x00}) + "isomiso2";

// An EBML header of the given DocType (at most 18 bytes), with the usual
// version fields, then the start of a Segment.
inline std::string ebml_header(const std::string& doc_type) {
  const std::string fields =
      byte_string({0x42, 0x86, 0x81, 0x01, 0x42, 0xF7, 0x81, 0x01, 0x42, 0xF2, 0x81, 0x04, 0x42,
                   0xF3, 0x81, 0x08}) +
      byte_string({0x42, 0x82, 0x80u | static_cast<unsigned>(doc_type.size())}) + doc_type +
      byte_string({0x42, 0x87, 0x81, 0x04, 0x42, 0x85, 0x81, 0x02});
  return byte_string({0x1A, 0x45, 0xDF, 0xA3, 0x80u | static_cast<unsigned>(fields.size())}) +
         fields + byte_string({0x18, 0x53, 0x80, 0x67, 0x01});
}

// A guide snapshot's header: version 0x00030001, struct size 32, and the
// first channel count.
inline const std::string k_snapshot_header =
    byte_string({0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x05});

}  // namespace commercial
