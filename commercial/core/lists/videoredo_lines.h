#pragma once
// videoredo_lines: a VideoReDo 2 project, read line by line: <Cut>START:END
// lines, counts of 100 ns, are breaks from START to END, both included;
// <SceneMarker N>TIME lines are scene markers, not breaks; every other
// line is a tag of its own (<Version>2, <Filename>...) and says nothing of
// the breaks.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commercial/core/time_span.h"

namespace commercial {

// One line, without its line end, trimmed and not blank. Returns "" or
// what is wrong with it.
std::string take_videoredo_line(std::string_view line, std::vector<time_span>& breaks,
                                std::uint64_t& skipped);

}  // namespace commercial
