#include "guidedump/core/text_encoding.h"

#include <cstdint>
#include <cstring>

namespace guidedump {

namespace {

constexpr char k_hex_digits[] = "0123456789abcdef";

// The length of the well-formed UTF-8 sequence at the start of s (at least
// one byte), or 0 when none begins there.
std::size_t utf8_sequence(const unsigned char* s, std::size_t left) {
  const unsigned char b = s[0];
  if (b < 0x80) return 1;
  auto continuation = [&](std::size_t i) { return i < left && (s[i] & 0xC0) == 0x80; };
  if (b >= 0xC2 && b <= 0xDF) return continuation(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (left < 2) return 0;
    // Shortest form only (E0 needs A0 or more), no surrogates (ED below A0).
    if ((b == 0xE0 && s[1] < 0xA0) || (b == 0xED && s[1] > 0x9F)) return 0;
    return continuation(1) && continuation(2) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (left < 2) return 0;
    // F0 needs 90 or more; F4 allows up to 8F (U+10FFFF).
    if ((b == 0xF0 && s[1] < 0x90) || (b == 0xF4 && s[1] > 0x8F)) return 0;
    return continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

void append_escape_u(std::string& out, unsigned code) {
  char e[6] = {'\\', 'u', '0', '0', k_hex_digits[(code >> 4) & 0xF], k_hex_digits[code & 0xF]};
  out.append(e, sizeof e);
}

// One character below U+0100 of a JSON string.
void append_json_char(std::string& out, unsigned code) {
  switch (code) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
    append_escape_u(out, code);
  } else if (code < 0x80) {
    out += static_cast<char>(code);
  } else {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// One character below U+0100 of XML text; the forbidden ones are dropped.
void append_xml_char(std::string& out, unsigned code) {
  switch (code) {
    case '&':
      out += "&amp;";
      return;
    case '<':
      out += "&lt;";
      return;
    case '>':
      out += "&gt;";
      return;
    case '"':
      out += "&quot;";
      return;
    default:
      break;
  }
  if ((code < 0x20 && code != '\t' && code != '\n') || (code >= 0x7F && code <= 0x9F)) return;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The code point of the two-byte sequence at s.
unsigned two_byte_code(const unsigned char* s) { return ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu); }

// Calls one_char(code) for each character below U+0100 and many(pointer,
// length) for each longer sequence, decoding bytes by the text rule.
// Returns whether the text was UTF-8.
template <typename OneChar, typename Many>
bool each_character(std::string_view text, OneChar one_char, Many many) {
  const unsigned char* const s = bytes_of(text);
  const std::size_t n = text.size();
  const bool utf8 = is_utf8(text);
  if (utf8) {
    for (std::size_t i = 0; i < n;) {
      const std::size_t len = utf8_sequence(s + i, n - i);
      if (len == 1) {
        one_char(s[i]);
      } else if (len == 2 && s[i] <= 0xC3) {
        one_char(two_byte_code(s + i));
      } else {
        many(s + i, len);
      }
      i += len;
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) one_char(s[i]);
  }
  return utf8;
}

// Bytes that pass unchanged in the common case: printable ASCII, except
// the ones each form escapes.
struct plain_bytes {
  bool json[256] = {};
  bool xml[256] = {};
  constexpr plain_bytes() {
    for (int c = 0x20; c < 0x7F; ++c) {
      json[c] = c != '"' && c != '\\';
      xml[c] = c != '&' && c != '<' && c != '>' && c != '"';
    }
  }
};
constexpr plain_bytes k_plain;

bool all_plain(std::string_view text, const bool (&plain)[256]) {
  for (const char c : text) {
    if (!plain[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

}  // namespace

std::string_view field_text(const char* text, std::size_t size) {
  const void* const nul = std::memchr(text, 0, size);
  return {text,
          nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : size};
}

bool is_utf8(std::string_view bytes) {
  const unsigned char* const s = bytes_of(bytes);
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Runs of ASCII, the common case, eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);
      if ((word & 0x8080808080808080u) != 0) break;
      i += 8;
    }
    if (i >= n) break;
    const std::size_t len = utf8_sequence(s + i, n - i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

bool is_plain_json_text(std::string_view bytes) { return all_plain(bytes, k_plain.json); }

bool append_json_string(std::string& out, std::string_view bytes) {
  out += '"';
  if (all_plain(bytes, k_plain.json)) {
    out.append(bytes);
    out += '"';
    return true;
  }
  const bool utf8 = each_character(
      bytes, [&](unsigned code) { append_json_char(out, code); },
      [&](const unsigned char* s, std::size_t len) {
        out.append(reinterpret_cast<const char*>(s), len);
      });
  out += '"';
  return utf8;
}

void append_hex(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += k_hex_digits[b >> 4];
    out += k_hex_digits[b & 0xF];
  }
}

void append_xml_text(std::string& out, std::string_view bytes) {
  if (all_plain(bytes, k_plain.xml)) {
    out.append(bytes);
    return;
  }
  each_character(
      bytes, [&](unsigned code) { append_xml_char(out, code); },
      [&](const unsigned char* s, std::size_t len) {
        // U+FFFE and U+FFFF are no XML characters.
        if (len == 3 && s[0] == 0xEF && s[1] == 0xBF && (s[2] == 0xBE || s[2] == 0xBF)) return;
        out.append(reinterpret_cast<const char*>(s), len);
      });
}

bool xml_text_is_blank(std::string_view bytes) {
  // Printable ASCII other than a space is kept whatever comes around it.
  for (const char c : bytes) {
    if (c > 0x20 && c < 0x7F) return false;
  }
  std::string text;
  append_xml_text(text, bytes);
  return text.find_first_not_of(" \t\n") == std::string::npos;
}

bool xml_text_is_white_space(std::string_view bytes) {
  if (xml_text_is_blank(bytes)) return true;
  std::string text;
  append_xml_text(text, bytes);
  const unsigned char* const s = bytes_of(text);
  for (std::size_t i = 0; i < text.size();) {
    // The text is UTF-8 now; its sequences are whole.
    const std::size_t len = utf8_sequence(s + i, text.size() - i);
    unsigned code = s[i];
    if (len == 2) code = two_byte_code(s + i);
    if (len == 3) code = ((s[i] & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
    const bool white = (code >= 0x09 && code <= 0x0D) || code == 0x20 || code == 0x85 ||
                       code == 0xA0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200A) ||
                       code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F ||
                       code == 0x3000;
    if (len == 0 || len == 4 || !white) return false;
    i += len;
  }
  return true;
}

}  // namespace guidedump
