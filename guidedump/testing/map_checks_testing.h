#pragma once
// Checkers of the tests' own for the byte map (--map), small enough for the
// fuzz targets: that its lines cover every byte of an input once, in
// order; that each number is the one its bytes hold; and that each value is
// the JSON form's at its path. Each returns "" when the map passes,
// otherwise its first fault. They share no code with the map's writer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace guidedump {

namespace map_checks {

// One line of a map: OFFSET, SIZE, PATH and VALUE.
struct map_line {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::string_view path;
  std::string_view value;
};

inline bool read_number(std::string_view text, int base, std::uint64_t& value) {
  if (text.empty() || text.size() > 16) return false;
  value = 0;
  for (const char c : text) {
    const int digit = c >= '0' && c <= '9'                 ? c - '0'
                      : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                           : -1;
    if (digit < 0) return false;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  return true;
}

// The lines of a map of one input after its "# NAME" line; "" or the first
// fault of their form.
inline std::string split_map(std::string_view map, std::vector<map_line>& lines) {
  if (!map.starts_with("# ")) return "no \"# NAME\" line first";
  std::size_t at = map.find('\n');
  if (at == std::string_view::npos) return "the name line has no newline";
  ++at;
  std::size_t number = 1;
  while (at < map.size()) {
    ++number;
    const std::size_t end = map.find('\n', at);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (end == std::string_view::npos) return where + "no newline";
    const std::string_view line = map.substr(at, end - at);
    at = end + 1;
    std::string_view columns[4];
    std::size_t from = 0;
    for (int i = 0; i < 3; ++i) {
      const std::size_t tab = line.find('\t', from);
      if (tab == std::string_view::npos) return where + "fewer than four columns";
      columns[i] = line.substr(from, tab - from);
      from = tab + 1;
    }
    columns[3] = line.substr(from);
    map_line parsed;
    if (columns[0].size() < 10 || !columns[0].starts_with("0x") ||
        !read_number(columns[0].substr(2), 16, parsed.offset))
      return where + "offset is not 0x and at least eight hex digits";
    if (columns[0].size() > 10 && columns[0][2] == '0') return where + "offset has extra zeros";
    if (!read_number(columns[1], 10, parsed.size)) return where + "size is not a number";
    parsed.path = columns[2];
    parsed.value = columns[3];
    if (parsed.path.empty()) return where + "empty path";
    lines.push_back(parsed);
  }
  return "";
}

// "" when the lines cover bytes [0, size) once, in order: each starts
// where the one before ended, each message line has size 0 and every other
// line bytes, the unclaimed lines give their first bytes and count.
inline std::string coverage_fault(const std::vector<map_line>& lines, std::uint64_t size,
                                  std::span<const std::uint8_t> bytes = {}) {
  std::uint64_t position = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const map_line& l = lines[i];
    const std::string where = "line " + std::to_string(i + 2) + ": ";
    if (l.offset != position)
      return where + "starts at " + std::to_string(l.offset) + ", not " + std::to_string(position);
    if (l.path == "!") {
      if (l.size != 0) return where + "a message with bytes";
      continue;
    }
    if (l.size == 0) return where + "a field of no bytes";
    if (l.path == "(unclaimed)") {
      const std::size_t space = l.value.find(' ');
      std::uint64_t count = 0;
      if (space == std::string_view::npos || !read_number(l.value.substr(space + 1), 10, count) ||
          count != l.size)
        return where + "unclaimed bytes without their count";
      const std::uint64_t kept = l.size < 16 ? l.size : 16;
      if (space != 2 * kept) return where + "unclaimed bytes without their first bytes";
      if (bytes.size() >= l.offset + kept) {
        static constexpr char k_hex[] = "0123456789abcdef";
        for (std::uint64_t k = 0; k < kept; ++k) {
          const std::uint8_t b = bytes[static_cast<std::size_t>(l.offset + k)];
          if (l.value[2 * k] != k_hex[b >> 4] || l.value[2 * k + 1] != k_hex[b & 15])
            return where + "unclaimed bytes are not the input's";
        }
      }
    }
    position += l.size;
  }
  if (position != size)
    return "the lines end at " + std::to_string(position) + ", the input at " +
           std::to_string(size);
  return "";
}

// "" when a map of one input of size bytes is well formed and covers them.
inline std::string map_fault(std::string_view map, std::uint64_t size) {
  std::vector<map_line> lines;
  std::string fault = split_map(map, lines);
  if (!fault.empty()) return fault;
  return coverage_fault(lines, size);
}

// The first token of a value: a JSON string, quotes included, or the text
// up to the first space.
inline std::string_view first_token(std::string_view value) {
  if (value.starts_with('"')) {
    for (std::size_t i = 1; i < value.size(); ++i) {
      if (value[i] == '\\') {
        ++i;
      } else if (value[i] == '"') {
        return value.substr(0, i + 1);
      }
    }
    return value;
  }
  return value.substr(0, value.find(' '));
}

// "" when every line whose value is a number of a field of 1, 2, 4 or 8
// bytes holds the big-endian number of the input's bytes at its offset:
// every unquoted number, and the quoted ones (64-bit) of fields named in
// quoted; except the paths listed, whose numbers the parser reduces.
inline std::string numbers_fault(const std::vector<map_line>& lines,
                                 std::span<const std::uint8_t> bytes,
                                 const std::vector<std::string_view>& except,
                                 const std::vector<std::string_view>& quoted) {
  for (const map_line& l : lines) {
    if (l.path == "!" || l.path == "(unclaimed)") continue;
    if (l.size != 1 && l.size != 2 && l.size != 4 && l.size != 8) continue;
    std::string_view token = first_token(l.value);
    if (token.size() >= 2 && token.front() == '"') {
      bool named = false;
      for (const std::string_view key : quoted) {
        named = named || (l.path.size() > key.size() && l.path.ends_with(key) &&
                          l.path[l.path.size() - key.size() - 1] == '.');
      }
      if (!named) continue;
      token = token.substr(1, token.size() - 2);
    }
    std::uint64_t value = 0;
    if (!read_number(token, 10, value) && !(token.size() > 16 && token == "18446744073709551615"))
      continue;
    bool skipped = false;
    for (const std::string_view e : except) skipped = skipped || l.path == e;
    if (skipped || l.offset + l.size > bytes.size()) continue;
    std::uint64_t held = 0;
    for (std::uint64_t k = 0; k < l.size; ++k) held = held << 8 | bytes[l.offset + k];
    if (token.size() <= 16 ? held != value : std::to_string(held) != token)
      return std::string(l.path) + " is " + std::string(token) + ", its bytes hold " +
             std::to_string(held);
  }
  return "";
}

// "" when every line of a text (a quoted value that is not one of the
// 64-bit numbers named in quoted) whose bytes are printable ASCII up to
// their first zero byte shows those bytes: the JSON string of them, or,
// for a text whose bytes hold no zero, one that begins with them.
inline std::string texts_fault(const std::vector<map_line>& lines,
                               std::span<const std::uint8_t> bytes,
                               const std::vector<std::string_view>& quoted) {
  for (const map_line& l : lines) {
    if (l.path == "!" || l.path == "(unclaimed)" || !l.value.starts_with('"')) continue;
    if (l.offset + l.size > bytes.size()) continue;
    bool number = false;
    for (const std::string_view key : quoted) {
      number = number || (l.path.size() > key.size() && l.path.ends_with(key) &&
                          l.path[l.path.size() - key.size() - 1] == '.');
    }
    if (number) continue;
    std::string text = "\"";
    bool plain = true;
    bool ended = false;
    for (std::uint64_t k = 0; k < l.size && plain; ++k) {
      const std::uint8_t b = bytes[static_cast<std::size_t>(l.offset + k)];
      if (b == 0) {
        ended = true;
        break;
      }
      plain = b >= 0x20 && b < 0x7f && b != '"' && b != '\\';
      text += static_cast<char>(b);
    }
    if (!plain) continue;
    const std::string_view token = first_token(l.value);
    if (ended ? token != text + "\"" : !token.starts_with(text))
      return std::string(l.path) + " is " + std::string(token) + ", its bytes hold " + text;
  }
  return "";
}

// A JSON value as its text in the document: the parsed tree keeps where
// each member and element lies.
struct json_member;
struct json_node {
  std::string_view text;
  std::vector<json_member> members;  // of an object
  std::vector<json_node> elements;   // of an array
  bool object = false;
};
struct json_member {
  std::string name;
  json_node value;
};

// The member name of an object, or null.
inline const json_node* member_of(const json_node& node, std::string_view name) {
  for (const json_member& m : node.members) {
    if (m.name == name) return &m.value;
  }
  return nullptr;
}

class json_tree_reader {
 public:
  explicit json_tree_reader(std::string_view text) : text_(text) {}
  bool read(json_node& node) {
    space();
    return value(node);
  }

 private:
  void space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n')) ++at_;
  }
  bool string_end() {
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2u : 1u;
    if (at_ >= text_.size()) return false;
    ++at_;
    return true;
  }
  bool value(json_node& node) {
    const std::size_t start = at_;
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{' || c == '[') {
      node.object = c == '{';
      ++at_;
      space();
      const char close = c == '{' ? '}' : ']';
      while (at_ < text_.size() && text_[at_] != close) {
        if (node.object) {
          const std::size_t name_at = at_;
          if (text_[at_] != '"' || !string_end()) return false;
          std::string name(text_.substr(name_at + 1, at_ - name_at - 2));
          space();
          if (at_ >= text_.size() || text_[at_] != ':') return false;
          ++at_;
          space();
          json_node member;
          if (!value(member)) return false;
          node.members.push_back({std::move(name), std::move(member)});
        } else {
          json_node element;
          if (!value(element)) return false;
          node.elements.push_back(std::move(element));
        }
        space();
        if (at_ < text_.size() && text_[at_] == ',') {
          ++at_;
          space();
        }
      }
      if (at_ >= text_.size()) return false;
      ++at_;
    } else if (c == '"') {
      if (!string_end()) return false;
    } else {
      while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '}' && text_[at_] != ']' &&
             text_[at_] != ' ' && text_[at_] != '\n')
        ++at_;
    }
    node.text = text_.substr(start, at_ - start);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The node at a map's path ("shows[41].flags"), or null.
inline const json_node* json_at(const json_node& root, std::string_view path) {
  const json_node* node = &root;
  while (!path.empty() && node != nullptr) {
    const std::size_t dot = path.find('.');
    std::string_view step = path.substr(0, dot);
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    std::vector<std::uint64_t> indexes;
    while (step.ends_with(']')) {
      const std::size_t open = step.rfind('[');
      std::uint64_t index = 0;
      if (open == std::string_view::npos ||
          !read_number(step.substr(open + 1, step.size() - open - 2), 10, index))
        return nullptr;
      indexes.insert(indexes.begin(), index);
      step = step.substr(0, open);
    }
    node = member_of(*node, step);
    for (const std::uint64_t index : indexes) {
      if (node == nullptr || index >= node->elements.size()) return nullptr;
      node = &node->elements[static_cast<std::size_t>(index)];
    }
  }
  return node;
}

// "" when each field line's value agrees with the JSON object of the same
// input wherever that has the line's path: its first token is the JSON
// value there (or its "value" or "epoch"), and the rest of a named value's
// or a time's is its names or its UTC time. Counts the lines compared.
inline std::string json_fault(const std::vector<map_line>& lines, std::string_view json_line,
                              std::size_t& compared) {
  json_node root;
  if (!json_tree_reader(json_line).read(root) || !root.object) return "the JSON does not parse";
  compared = 0;
  for (const map_line& l : lines) {
    if (l.path == "!" || l.path == "(unclaimed)") continue;
    const json_node* node = json_at(root, l.path);
    if (node == nullptr || node->text == "null") continue;
    const std::string_view token = first_token(l.value);
    const std::string_view rest =
        token.size() < l.value.size() ? l.value.substr(token.size() + 1) : std::string_view();
    std::string_view expected = node->text;
    std::string_view expected_rest;
    if (node->object) {
      if (const json_node* epoch = member_of(*node, "epoch")) {
        expected = epoch->text;
        expected_rest = member_of(*node, "utc") != nullptr ? member_of(*node, "utc")->text : "";
      } else if (const json_node* value = member_of(*node, "value")) {
        expected = value->text;
        if (const json_node* names = member_of(*node, "names")) {
          expected_rest = names->text;
        } else if (const json_node* name = member_of(*node, "name")) {
          expected_rest = name->text == "null" ? "[]" : "";
          if (name->text != "null" && rest != "[" + std::string(name->text) + "]")
            return std::string(l.path) + ": names " + std::string(rest) + ", JSON has " +
                   std::string(name->text);
          if (name->text != "null") expected_rest = rest;
        }
      }
    }
    if (token != expected)
      return std::string(l.path) + ": " + std::string(token) + ", JSON has " +
             std::string(expected);
    if (!expected_rest.empty() && rest != expected_rest)
      return std::string(l.path) + ": " + std::string(rest) + " after the value, JSON has " +
             std::string(expected_rest);
    ++compared;
  }
  return "";
}

}  // namespace map_checks

}  // namespace guidedump
