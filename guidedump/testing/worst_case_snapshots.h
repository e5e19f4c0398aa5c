#pragma once
// Snapshots whose output is the largest we know how to make per input byte,
// one for each way a form blows up, for the tests of the stated output
// factors and for the benchmarks. Every text is as long as its field allows
// and made of the byte that its form writes longest.

#include <cstdint>

#include "guidedump/testing/snapshot_builder.h"

namespace guidedump {

// count guide channels that each name all 32 categories, whose 512-byte
// names are C1 control bytes (escaped as \u0085, with _hex beside a keyed
// name), with every text of the channel, its show and its theme filled the
// same way: the listing's and the JSON's worst. No show section.
snapshot_source category_heavy_snapshot(std::uint32_t count);

// count shows on channels of their own, each a programme whose texts are
// '"' and ';' in turn, so that every one of its four credits texts holds a
// hundred one-letter names and every '"' is written as "&quot;": the
// XMLTV form's worst. One guide channel holds them all.
snapshot_source credits_heavy_snapshot(std::uint32_t count);

}  // namespace guidedump
