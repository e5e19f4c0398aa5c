#pragma once
// xml_reader: a small, strict reader of the XML that break lists are
// written in, fed in pieces. It reads elements, attributes, text, CDATA,
// comments, the XML declaration and processing instructions, XML's five
// entities and character references, and checks that the elements nest and
// that one root holds them. A DOCTYPE (and with it any entity of its own)
// is refused, as is a tag or a text longer than k_xml_token_limit, a tag of
// more than k_xml_attribute_limit attributes, and elements open at once
// whose names pass k_xml_token_limit bytes together: what the reader holds
// stays within a few times k_xml_token_limit, whatever the document.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace commercial {

inline constexpr std::size_t k_xml_token_limit = 4096;
inline constexpr std::size_t k_xml_depth_limit = 64;
inline constexpr std::size_t k_xml_attribute_limit = 64;

struct xml_attribute {
  std::string name;
  std::string value;  // entities replaced
};

// What the reader finds, in document order. Each returns "" to go on, or
// what is wrong, which stops the reading.
class xml_handler {
 public:
  virtual ~xml_handler() = default;
  virtual std::string start(std::string_view name, const std::vector<xml_attribute>& attributes,
                            std::size_t depth) = 0;
  virtual std::string end(std::string_view name, std::size_t depth) = 0;
  // Text inside the root element, entities replaced, CDATA included; a
  // text may come in several pieces, and one of nothing but space is not
  // passed on.
  virtual std::string text(std::string_view text) = 0;
};

class xml_reader {
 public:
  explicit xml_reader(xml_handler& handler) : handler_(handler) {}

  // Returns false once the document is known to be bad; error() and
  // line() then say why and where.
  bool feed(std::string_view bytes);
  bool finish();
  const std::string& error() const { return error_; }
  std::uint64_t line() const { return line_; }

 private:
  enum class state { text, markup, comment, cdata, instruction, done };
  bool take(char c);
  bool take_markup();
  bool take_tag(std::string_view tag);
  bool flush_text();
  bool fail(std::string what);

  xml_handler& handler_;
  state state_ = state::text;
  std::string token_;  // the markup or text read so far
  char quote_ = 0;     // inside a quoted attribute value of a tag
  std::vector<std::string> open_;
  std::size_t open_bytes_ = 0;  // the names in open_, together
  bool root_seen_ = false;
  std::uint64_t line_ = 1;
  std::string error_;
};

// Replaces XML's entities and character references in text; false with
// the fault in error when one is unknown or malformed.
bool replace_entities(std::string_view text, std::string& out, std::string& error);

}  // namespace commercial
