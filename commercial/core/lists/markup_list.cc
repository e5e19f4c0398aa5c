// markup_list: VideoReDo 3 and BeyondTV breaks from their XML.
#include "commercial/core/lists/markup_list.h"

#include <limits>

#include "commercial/core/lists/list_text.h"

namespace commercial {

namespace {

// Turns the callbacks of xml_reader into breaks. The root element goes to take_root, which sets
// kind_ and the names cut_, start_ and end_, so that the same code reads both XML formats. Inside
// a cut, field_ says which time is open and field_text_ gathers its characters; end() parses them
// into ticks_, and end_cut adds the break. A callback answers an empty string to go on; another
// answer stops the read as an error, and wants_lines() tells the request for lines from a fault.
std::string_view xml_trimmed(std::string_view text) {
  constexpr std::string_view k_space = " \t\r\n";
  const std::size_t first = text.find_first_not_of(k_space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(k_space) - first + 1);
}

const std::string* attribute(const std::vector<xml_attribute>& attributes, std::string_view name) {
  for (const xml_attribute& a : attributes) {
    if (a.name == name) return &a.value;
  }
  return nullptr;
}

}  // namespace

bool ticks_to_nanoseconds(std::uint64_t ticks, std::int64_t& nanoseconds) {
  // The bound is 92233720368547758 ticks: a hundred times that still fits a signed 64-bit count,
  // and one tick more is refused before the multiplication.
  if (ticks > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 100)
    return false;
  nanoseconds = static_cast<std::int64_t>(ticks * 100);
  return true;
}

std::string parse_ticks(std::string_view text, std::string_view what, std::uint64_t& ticks) {
  const std::string_view value = xml_trimmed(text);
  std::int64_t nanoseconds = 0;
  // Looked for first because parse_count refuses a sign too, and -2 would then be reported as not
  // a count.
  if (!value.empty() && value.front() == '-') {
    return std::string(what) + " " + shown(value) + " is negative";
  }
  if (!parse_count(value, ticks))
    return std::string(what) + " " + shown(value) + " is not a count of 100 ns";
  // The nanoseconds are dropped here; the conversion runs for its range check, which lets
  // add_ticks_break ignore its result later.
  if (!ticks_to_nanoseconds(ticks, nanoseconds))
    return std::string(what) + " " + shown(value) + " is too large";
  return "";
}

std::string add_ticks_break(const std::uint64_t (&ticks)[2], std::string_view first_name,
                            std::string_view last_name, std::vector<time_span>& breaks) {
  // Equal counts pass and give a break that starts and ends at the same instant.
  if (ticks[1] < ticks[0]) {
    return joined({last_name, " ", std::to_string(ticks[1]), " is before ", first_name, " ",
                   std::to_string(ticks[0])});
  }
  time_span span;
  ticks_to_nanoseconds(ticks[0], span.first);
  ticks_to_nanoseconds(ticks[1], span.last);
  breaks.push_back(span);
  return "";
}

std::string markup_list::take_root(std::string_view name,
                                   const std::vector<xml_attribute>& attributes) {
  // Name and line are kept because a root of no format may be refused later, at its first child or
  // its own end, when the reader has moved on.
  root_ = name;
  root_line_ = reader_.line();
  if (name == "VideoReDoProject" && choice_ != list_format::beyondtv) {
    const std::string* version = attribute(attributes, "Version");
    if (version == nullptr) return "<VideoReDoProject> has no Version";
    if (*version == "2") {
      kind_ = kind::lines;
      return "read as lines";
    }
    if (*version != "3")
      return "VideoReDo project version " + shown(*version) + " is not read (2 and 3 are)";
    kind_ = kind::videoredo;
    cut_ = "Cut";
    start_ = "CutTimeStart";
    end_ = "CutTimeEnd";
    return "";
  }
  if (name == "Version" && choice_ != list_format::beyondtv) {
    kind_ = kind::version;
    return "";
  }
  if (name == "cutlist" && choice_ != list_format::videoredo) {
    kind_ = kind::beyondtv;
    cut_ = "Region";
    start_ = "start";
    end_ = "end";
    return "";
  }
  // With a forced format, a root not taken above is refused here, ahead of the test for a region
  // root.
  if (choice_ == list_format::videoredo) {
    return joined({"<", shown(name), "> is not the root element of a VideoReDo project"});
  }
  if (choice_ == list_format::beyondtv) {
    return joined({"<", shown(name), "> is not the root element of a BeyondTV chapter file"});
  }
  kind_ = kind::probing;
  if (name == "region") {
    kind_ = kind::refused;
    whole_list_fault_ = true;
    return "byte offsets, not times";
  }
  return "";
}

std::string markup_list::start(std::string_view name, const std::vector<xml_attribute>& attributes,
                               std::size_t depth) {
  if (depth == 0) return take_root(name, attributes);
  if (kind_ == kind::version) return take_version({});
  if (kind_ == kind::probing) {
    // A root of none of the formats: Comskip's edlx holds <region>s.
    if (name == "region") {
      kind_ = kind::refused;
      whole_list_fault_ = true;
      return "byte offsets, not times";
    }
    return not_a_break_list();
  }
  // A time is a count alone: markup inside it is not the format.
  if (field_ >= 0)
    return joined({"<", field_ == 0 ? start_ : end_, "> holds an element, not a count"});
  // Comes after the check for an open time, so a SceneMarker inside CutTimeEnd is refused there
  // instead of being counted.
  if (kind_ == kind::videoredo && name == "SceneMarker") {
    ++skipped;
    return "";
  }
  if (name == cut_) {
    if (in_cut_) return joined({"a <", cut_, "> inside a <", cut_, ">"});
    in_cut_ = true;
    has_[0] = has_[1] = false;
    return "";
  }
  // The two times may come in either order, since has_ and ticks_ are indexed by field_. The same
  // names outside a cut are passed over.
  if (in_cut_ && (name == start_ || name == end_)) {
    field_ = name == start_ ? 0 : 1;
    if (has_[field_]) {
      return joined({"a second <", name, "> in one <", cut_, ">"});
    }
    field_text_.clear();
  }
  return "";
}

std::string markup_list::text(std::string_view text) {
  if (kind_ == kind::version) {
    // The version is the first line of the text; VideoReDo 2's lines follow.
    const std::string_view first = xml_trimmed(text);
    return take_version(xml_trimmed(first.substr(0, first.find_first_of("\r\n"))));
  }
  if (field_ < 0) return "";
  // Text can come in several pieces, so their sum is bounded. XML space counts towards the 64
  // bytes too; a 64-bit count needs at most 20 digits.
  if (field_text_.size() + text.size() > 64) {
    return joined({"<", field_ == 0 ? start_ : end_, "> ", shown(field_text_ + std::string(text)),
                   " is not a count of 100 ns"});
  }
  field_text_ += text;
  return "";
}

std::string markup_list::end(std::string_view name, std::size_t depth) {
  if (depth == 0 && kind_ == kind::probing) return not_a_break_list();
  if (depth == 0 && kind_ == kind::version) return take_version({});
  if (field_ >= 0 && name == (field_ == 0 ? start_ : end_)) {
    const std::string what = joined({"<", name, ">"});
    if (std::string error = parse_ticks(field_text_, what, ticks_[field_]); !error.empty())
      return error;
    // Set while field_ still holds the index; the -1 after it makes text between the times
    // ignored.
    has_[field_] = true;
    field_ = -1;
    return "";
  }
  if (in_cut_ && name == cut_) return end_cut();
  return "";
}

// A root of none of the formats, named at its own line.
std::string markup_list::not_a_break_list() {
  fault_line_ = root_line_;
  return joined({"not a break list (the root element <", shown(root_),
                 "> is none of VideoReDoProject, Version or cutlist)"});
}

// The version of a <Version> root, or nothing when an element or its end
// comes before any text: VideoReDo 2's lines, or no break list at all.
std::string markup_list::take_version(std::string_view version) {
  if (version == "2") {
    kind_ = kind::lines;
    return "read as lines";
  }
  kind_ = kind::refused;
  fault_line_ = root_line_;
  return joined({"not a break list (a <Version> root of ",
                 version.empty() ? std::string("nothing") : shown(version),
                 "; VideoReDo 3 projects have the root <VideoReDoProject Version=\"3\">)"});
}

std::string markup_list::end_cut() {
  in_cut_ = false;
  const std::string cut = joined({"<", cut_, ">"});
  // The start is looked for first, so a cut with neither time is reported for its missing start.
  for (int i = 0; i < 2; ++i) {
    if (!has_[i]) return joined({cut, " has no <", i == 0 ? start_ : end_, ">"});
  }
  return add_ticks_break(ticks_, joined({"<", start_, ">"}), joined({"<", end_, ">"}), breaks);
}

}  // namespace commercial
