#pragma once
// foreign_file: recognises a file that is plainly something other than an
// index (a recording, a media container, a guide snapshot) from its first
// bytes, by signatures that no run of index records carries by chance.

#include <cstddef>
#include <cstdint>
#include <span>

namespace commercial {

enum class foreign_kind {
  none,                   // nothing recognised: the bytes are read as an index
  mpeg_transport_stream,  // 0x47 sync bytes 188 bytes apart (192 in an m2ts)
  mpeg_program_stream,    // an MPEG-1 or MPEG-2 pack header, then a start code
  mp4,                    // an 'ftyp' box with a printable brand
  matroska,               // an EBML header of document type matroska or webm
  guide_snapshot,         // a guide header: version 0x00030001, size 32
};

// The most bytes recognition looks at: nine transport stream packets of a
// stream cut just after a sync byte, the first sync byte at offset 187.
inline constexpr std::size_t k_foreign_head_size = 187 + 8 * 188 + 1;

// What a file whose first bytes are head is, when it is plainly not an
// index. head holds the file's first k_foreign_head_size bytes, or all of a
// shorter file.
foreign_kind recognise_foreign_file(std::span<const std::uint8_t> head);

// The kind as the refusal names it ("an MPEG transport stream"); nullptr
// for none.
const char* foreign_kind_name(foreign_kind kind);

}  // namespace commercial
