// recognise: tells the page what a picked file plainly is, by the same
// signatures with which commercial refuses a file that is not an index.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "commercial/core/foreign_file.h"

extern "C" {

// The kind of the file whose first size bytes (at most
// commercial::k_foreign_head_size are looked at) are head, as the numbers
// of commercial::foreign_kind: 0 when nothing is recognised.
EMSCRIPTEN_KEEPALIVE int commercial_recognise(const std::uint8_t* head, std::size_t size) {
  return static_cast<int>(commercial::recognise_foreign_file(std::span(head, size)));
}

// The refusal's name of a kind ("an MPEG transport stream"), or null.
EMSCRIPTEN_KEEPALIVE const char* commercial_foreign_kind_name(int kind) {
  return commercial::foreign_kind_name(static_cast<commercial::foreign_kind>(kind));
}

}  // extern "C"
