#pragma once
// The texts of a snapshot as the JSON and XMLTV forms write them. The
// recorder keeps 8-bit text of no declared encoding: a text that is valid
// UTF-8 is taken as UTF-8, any other byte string as ISO-8859-1, so the
// output is valid UTF-8 whatever the input holds.

#include <cstddef>
#include <string>
#include <string_view>

namespace guidedump {

// The text of a fixed-size field: up to its first NUL byte, or the whole
// field when it holds none.
std::string_view field_text(const char* text, std::size_t size);

// Whether bytes are well-formed UTF-8: shortest forms only, no UTF-16
// surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view bytes);

// Appends bytes as one JSON string, quotes included: valid UTF-8 as it is,
// other bytes as ISO-8859-1. '"', '\\' and the control characters (below
// U+0020, U+007F to U+009F) are escaped. Returns whether bytes were UTF-8.
bool append_json_string(std::string& out, std::string_view bytes);

// Whether append_json_string would write bytes unchanged between quotes:
// printable ASCII without '"' or '\\'.
bool is_plain_json_text(std::string_view bytes);

// Appends the bytes as lower-case hexadecimal, two digits a byte.
void append_hex(std::string& out, std::string_view bytes);

// Appends bytes as XML character data, fit for an element or an attribute
// value: decoded as above, '&', '<', '>' and '"' escaped, and the characters
// that XML 1.0 forbids or the XMLTV checker rejects dropped (below U+0020
// all but tab and line feed, U+007F to U+009F, U+FFFE and U+FFFF).
void append_xml_text(std::string& out, std::string_view bytes);

// Whether append_xml_text would append nothing but white space for bytes.
bool xml_text_is_blank(std::string_view bytes);

// Whether append_xml_text would append nothing but Unicode white space for
// bytes: tab to carriage return, space, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F and U+3000, which XMLTV readers
// trim from a title.
bool xml_text_is_white_space(std::string_view bytes);

}  // namespace guidedump
