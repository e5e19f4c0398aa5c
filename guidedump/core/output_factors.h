#pragma once
// How large each output form can be: linear in its input, at most factor
// bytes for each input byte, plus an allowance for each input (the blocks
// and members that even an empty input gets, and its name, escaped). The
// worst cases measured are in the README; the tests and the fuzz targets
// hold every output to these bounds.

#include <cstddef>

namespace guidedump {

constexpr std::size_t k_listing_factor = 40;
// 32 category names of 512 control bytes, each written as \u0085 twice
// over (and once more in hexadecimal), from the 808 bytes of header and
// group data alone.
constexpr std::size_t k_json_factor = 300;
constexpr std::size_t k_xmltv_factor = 40;
// Guide channels that name all 32 categories of 512 C1 control bytes, each
// name in the channel's category line, as in the JSON.
constexpr std::size_t k_map_factor = 200;

constexpr std::size_t k_output_allowance = 4096;

// The most bytes a form of this factor writes for an input of input_size
// bytes named by name_size bytes.
constexpr std::size_t output_bound(std::size_t factor, std::size_t input_size,
                                   std::size_t name_size) {
  return factor * input_size + k_output_allowance + 8 * name_size;
}

}  // namespace guidedump
