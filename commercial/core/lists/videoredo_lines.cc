// videoredo_lines: the lines of a VideoReDo 2 project.
#include "commercial/core/lists/videoredo_lines.h"

#include "commercial/core/lists/list_text.h"
#include "commercial/core/lists/markup_list.h"

namespace commercial {

std::string take_videoredo_line(std::string_view line, std::vector<time_span>& breaks,
                                std::uint64_t& skipped) {
  constexpr std::string_view k_cut = "<Cut>";
  constexpr std::string_view k_scene_marker = "<SceneMarker ";
  if (line.front() != '<') return "expected a <TAG> line, found " + shown(line);
  if (line.substr(0, k_scene_marker.size()) == k_scene_marker) {
    ++skipped;
    return "";
  }
  if (line.substr(0, k_cut.size()) != k_cut) return "";
  const std::string_view times = line.substr(k_cut.size());
  const std::size_t colon = times.find(':');
  if (colon == std::string_view::npos) return "expected <Cut>START:END, found " + shown(line);
  std::uint64_t ticks[2] = {0, 0};
  if (std::string error = parse_ticks(times.substr(0, colon), "cut start", ticks[0]);
      !error.empty())
    return error;
  if (std::string error = parse_ticks(times.substr(colon + 1), "cut end", ticks[1]); !error.empty())
    return error;
  return add_ticks_break(ticks, "cut start", "cut end", breaks);
}

}  // namespace commercial
