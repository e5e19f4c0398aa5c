/*
 * Two hand-written parsers walk the text from front to back and stop at the first fault, reporting
 * the byte position they had reached. The JSON side cuts the text into lines and gives each one to
 * a fresh recursive reader. The XML side is a single loop with a stack of open element names,
 * helped by small lambdas that share one position. Both rely on the same UTF-8 decoder, which
 * moves the position only on success.
 */
#pragma once
// Checkers of the tests' own for the JSON and XMLTV forms, small enough for
// the fuzz targets, which run them on every input: JSON Lines (each line one
// JSON value by RFC 8259, valid UTF-8) and well-formed XML 1.0 in UTF-8.
// Each returns "" when the text passes, otherwise its first fault. They
// share no code with the writers they check.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace guidedump {

namespace output_checks {

// Decodes the UTF-8 sequence at text[at]: the code point, or -1 when no
// well-formed sequence begins there; at moves past it.
inline long next_code_point(std::string_view text, std::size_t& at) {
  // Bytes are compared as unsigned, because a plain char may be negative from 0x80 up. The caller
  // must make sure that at is inside the text, since the first byte is read before any length
  // check.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b = byte(at);
  // The lead byte gives the length. 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only
  // begin overlong forms, and 0xF5 and up would exceed 0x10FFFF, so all of these get 0.
  std::size_t length = b < 0x80                 ? 1
                       : b >= 0xC2 && b <= 0xDF ? 2
                       : b >= 0xE0 && b <= 0xEF ? 3
                       : b >= 0xF0 && b <= 0xF4 ? 4
                                                : 0;
  if (length == 0 || at + length > text.size()) return -1;
  // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four. For C3 A9 this gives 3, and the loop then makes (3 << 6) | 0x29 = 0xE9.
  long code = length == 1 ? b : b & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return -1;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Smallest code point that needs each length, indexed by length. E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong.
  static constexpr long k_least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < k_least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  at += length;
  return code;
}

// Recursive descent over one text. Each parsing method starts with at_ on the first byte of its
// construct and leaves it just past the last one when it returns true. Position and error are not
// reset, so one reader serves one call of fault.
class json_reader {
 public:
  explicit json_reader(std::string_view text) : text_(text) {}
  // "" when text is exactly one JSON value, white space around it allowed.
  std::string fault() {
    skip_space();
    if (!value(0)) return error_;
    skip_space();
    if (at_ != text_.size()) return where("text after the value");
    return "";
  }

 private:
  bool fail(const char* what) {
    // The innermost fault is set first and kept; callers that fail in turn on the way out can't
    // replace it.
    if (error_.empty()) error_ = where(what);
    return false;
  }
  std::string where(const char* what) const {
    return std::string(what) + " at byte " + std::to_string(at_);
  }
  bool more() const { return at_ < text_.size(); }
  // The '\0' at the end of the text matches no expected character, so most tests need no bounds
  // check of their own. A real zero byte looks the same, which is why string() asks more()
  // instead.
  char peek() const { return more() ? text_[at_] : '\0'; }
  void skip_space() {
    while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }
  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return fail("bad literal");
    at_ += word.size();
    return true;
  }
  bool value(int depth) {
    // Bounds the recursion so that hostile nesting can't exhaust the stack. The outermost value
    // has depth 0, so 65 nested arrays pass and 66 fail.
    if (depth > 64) return fail("nested too deep");
    switch (peek()) {
      case '{':
        return object(depth);
      case '[':
        return array(depth);
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        // Unknown bytes and the end of the text land here too and come back as "expected a value".
        return number();
    }
  }
  bool object(int depth) {
    ++at_;
    skip_space();
    // The empty object is settled before the loop. Inside the loop a member is required after each
    // comma, so {"a":1,} fails.
    if (peek() == '}') return ++at_, true;
    while (true) {
      skip_space();
      if (peek() != '"' || !string()) return fail("expected a member name");
      skip_space();
      if (peek() != ':') return fail("expected ':'");
      ++at_;
      skip_space();
      if (!value(depth + 1)) return false;
      skip_space();
      if (peek() == '}') return ++at_, true;
      if (peek() != ',') return fail("expected ',' or '}'");
      ++at_;
    }
  }
  bool array(int depth) {
    ++at_;
    skip_space();
    if (peek() == ']') return ++at_, true;
    while (true) {
      skip_space();
      if (!value(depth + 1)) return false;
      skip_space();
      if (peek() == ']') return ++at_, true;
      if (peek() != ',') return fail("expected ',' or ']'");
      ++at_;
    }
  }
  bool hex4(long& code) {
    code = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      const char c = peek();
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return fail("bad \\u escape");
      // The digits 00e9 build up 0, 0, 14 and then 14 * 16 + 9 = 233.
      code = code * 16 + digit;
    }
    return true;
  }
  bool string() {
    ++at_;
    while (true) {
      if (!more()) return fail("string not closed");
      const char c = peek();
      if (c == '"') return ++at_, true;
      if (static_cast<unsigned char>(c) < 0x20) return fail("raw control character in a string");
      if (c != '\\') {
        // Moves at_ over the whole sequence, so continuation bytes are never looked at as
        // characters of their own.
        if (next_code_point(text_, at_) < 0) return fail("invalid UTF-8 in a string");
        continue;
      }
      ++at_;
      const char e = peek();
      ++at_;
      if (e == 'u') {
        long code;
        if (!hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return fail("lone low surrogate");
        if (code >= 0xD800 && code <= 0xDBFF) {
          if (text_.substr(at_, 2) != "\\u") return fail("lone high surrogate");
          at_ += 2;
          if (!hex4(code) || code < 0xDC00 || code > 0xDFFF) return fail("bad surrogate pair");
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return fail("bad escape");
      }
    }
  }
  bool digits() {
    const std::size_t start = at_;
    while (peek() >= '0' && peek() <= '9') ++at_;
    return at_ > start;
  }
  // Checks the form only and never computes the value, so numbers of any size pass. After a
  // leading 0 no more digits are taken: in [01] the 1 is left over and the array reports it.
  bool number() {
    if (peek() == '-') ++at_;
    if (peek() == '0') {
      ++at_;
    } else if (!digits()) {
      return fail("expected a value");
    }
    if (peek() == '.') {
      ++at_;
      if (!digits()) return fail("bad fraction");
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (!digits()) return fail("bad exponent");
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace output_checks

// "" when text is JSON Lines: lines that each end with '\n' and each hold
// one JSON value.
inline std::string json_lines_fault(std::string_view text) {
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
      return std::string("line ") + std::to_string(number) + " has no newline";
    // Byte positions in the message count from the start of this line, not of the whole text. An
    // empty line fails because it holds no value.
    const std::string fault = output_checks::json_reader(text.substr(0, end)).fault();
    if (!fault.empty()) return std::string("line ") + std::to_string(number) + ": " + fault;
    text.remove_prefix(end + 1);
  }
  return "";
}

// "" when text is a well-formed XML 1.0 document in UTF-8: an optional XML
// declaration, one root element, matching tags, quoted attributes, only the
// predefined and numeric character references, only XML characters.
// Comments, processing instructions, CDATA and document types are not
// expected and are faults.
inline std::string xml_fault(std::string_view text) {
  using output_checks::next_code_point;
  std::size_t at = 0;
  auto fault = [&](const char* what) {
    return std::string(what) + " at byte " + std::to_string(at);
  };
  auto is_char = [](long c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
  };
  auto space = [&] {
    while (at < text.size() && std::string_view(" \t\r\n").find(text[at]) != std::string_view::npos)
      ++at;
  };
  // Takes ASCII names only. Digits, '-' and '.' can't come first. Without a valid first character
  // it returns an empty view and leaves at in place, which callers treat as a fault.
  auto name = [&] {
    const std::size_t start = at;
    while (at < text.size()) {
      const char c = text[at];
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
      const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
      if (!letter && !(other && at > start)) break;
      ++at;
    }
    return text.substr(start, at - start);
  };
  // Character data or an attribute value up to a stop byte; "" or a fault.
  auto characters = [&](char stop) -> std::string {
    // Ends on the stop byte or at the end of the text, with "" in both cases; the caller must find
    // out which.
    while (at < text.size() && text[at] != stop) {
      // Only attribute values can get here, since in element content '<' is the stop byte itself.
      if (text[at] == '<') return fault("'<' in character data");
      if (text[at] == '&') {
        const std::size_t semicolon = text.find(';', at);
        if (semicolon == std::string_view::npos) return fault("unterminated reference");
        const std::string_view ref = text.substr(at + 1, semicolon - at - 1);
        if (ref != "amp" && ref != "lt" && ref != "gt" && ref != "quot" && ref != "apos") {
          if (ref.size() < 2 || ref[0] != '#') return fault("unknown entity");
          // For &#x1F4FA; ref is #x1F4FA and the digits start at index 2; for &#233; they start at
          // index 1 and are read as decimal.
          const bool hex = ref[1] == 'x';
          long code = 0;
          const std::string_view number = ref.substr(hex ? 2 : 1);
          if (number.empty() || number.size() > 8) return fault("bad character reference");
          for (const char c : number) {
            const int digit = c >= '0' && c <= '9'          ? c - '0'
                              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : -1;
            if (digit < 0) return fault("bad character reference");
            code = code * (hex ? 16 : 10) + digit;
          }
          if (!is_char(code)) return fault("reference to a character XML forbids");
        }
        at = semicolon + 1;
        continue;
      }
      const long code = next_code_point(text, at);
      if (code < 0) return fault("invalid UTF-8");
      if (!is_char(code)) return fault("character XML forbids");
    }
    return "";
  };

  if (text.substr(0, 5) == "<?xml") {
    const std::size_t end = text.find("?>");
    if (end == std::string_view::npos) return "XML declaration not closed";
    at = end + 2;
  }
  space();
  // Names of the elements still open, innermost last, as views into text.
  std::vector<std::string_view> open;
  bool root_seen = false;
  while (at < text.size()) {
    // Outside the root only white space may stand. This is tested again on each round, so it
    // covers the text before the root as well as after its end tag.
    if (open.empty()) {
      space();
      if (at == text.size()) break;
      if (root_seen) return fault("content after the root element");
    }
    if (text[at] != '<') {
      if (open.empty()) return fault("text outside the root element");
      // If the text runs out here, the loop ends and the element still on the stack is reported at
      // the bottom.
      const std::string error = characters('<');
      if (!error.empty()) return error;
      continue;
    }
    ++at;
    if (at < text.size() && text[at] == '/') {
      ++at;
      const std::string_view closing = name();
      space();
      if (at >= text.size() || text[at] != '>') return fault("end tag not closed");
      ++at;
      // The empty test must come first, as back() needs an element. In <tv><a></tv></a> the first
      // end tag meets a on top and fails.
      if (open.empty() || open.back() != closing) return fault("end tag does not match");
      open.pop_back();
      continue;
    }
    const std::string_view element = name();
    // Comments, CDATA and processing instructions fail at this point, because '!' and '?' can't
    // begin a name.
    if (element.empty()) return fault("expected an element name");
    std::vector<std::string_view> attributes;
    while (true) {
      const std::size_t before = at;
      space();
      if (at >= text.size()) return fault("start tag not closed");
      if (text[at] == '>' || text.substr(at, 2) == "/>") break;
      // If space() did not move, the attribute touches what stands before it, as in a="1"b="2".
      if (at == before) return fault("expected white space before an attribute");
      const std::string_view attribute = name();
      if (attribute.empty()) return fault("expected an attribute name");
      for (const std::string_view seen : attributes) {
        if (seen == attribute) return fault("attribute given twice");
      }
      attributes.push_back(attribute);
      space();
      if (at >= text.size() || text[at] != '=') return fault("expected '='");
      ++at;
      space();
      if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
        return fault("attribute value not quoted");
      // The opening quote becomes the stop byte, so the other kind of quote may appear inside the
      // value.
      const char quote = text[at++];
      const std::string error = characters(quote);
      if (!error.empty()) return error;
      if (at >= text.size()) return fault("attribute value not closed");
      ++at;
    }
    root_seen = true;
    // The attribute loop leaves only at '>' or at a complete "/>", so a slash here means two bytes
    // to skip. Such an element never goes on the stack.
    if (text[at] == '/') {
      at += 2;
    } else {
      ++at;
      open.push_back(element);
    }
  }
  if (!root_seen) return "no root element";
  if (!open.empty()) return std::string("element ") + std::string(open.back()) + " not closed";
  return "";
}

}  // namespace guidedump
