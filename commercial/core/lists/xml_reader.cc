// xml_reader: tokens of a small XML reader, checked as they come.
#include "commercial/core/lists/xml_reader.h"

#include "commercial/core/lists/list_text.h"

namespace commercial {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool is_name_char(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool all_space(std::string_view text) {
  for (const char c : text) {
    if (!is_space(c)) return false;
  }
  return true;
}

void append_utf8(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A character reference's digits: decimal, or hex after "x".
bool parse_reference(std::string_view digits, std::uint32_t& code) {
  unsigned base = 10;
  if (!digits.empty() && digits.front() == 'x') {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.size() > 8) return false;
  std::uint32_t value = 0;
  for (const char c : digits) {
    unsigned d = 16;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a') + 10;
    if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A') + 10;
    if (d >= base) return false;
    value = value * base + d;
  }
  // XML's characters: no NUL, no surrogate, nothing beyond Unicode.
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return false;
  code = value;
  return true;
}

}  // namespace

bool replace_entities(std::string_view text, std::string& out, std::string& error) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::size_t semicolon = text.find(';', i);
    if (semicolon == std::string_view::npos || semicolon - i > 12) {
      error = "an & that starts no entity";
      return false;
    }
    const std::string_view entity = text.substr(i + 1, semicolon - i - 1);
    std::uint32_t code = 0;
    if (entity == "amp") {
      out += '&';
    } else if (entity == "lt") {
      out += '<';
    } else if (entity == "gt") {
      out += '>';
    } else if (entity == "quot") {
      out += '"';
    } else if (entity == "apos") {
      out += '\'';
    } else if (!entity.empty() && entity.front() == '#' &&
               parse_reference(entity.substr(1), code)) {
      append_utf8(code, out);
    } else {
      error = "unknown entity &" + shown(entity) + ";";
      return false;
    }
    i = semicolon;
  }
  return true;
}

bool xml_reader::fail(std::string what) {
  error_ = std::move(what);
  return false;
}

bool xml_reader::feed(std::string_view bytes) {
  if (!error_.empty()) return false;
  for (const char c : bytes) {
    if (!take(c)) return false;
    if (c == '\n') ++line_;
  }
  return true;
}

bool xml_reader::finish() {
  if (!error_.empty()) return false;
  switch (state_) {
    case state::markup:
      return fail("the list ends inside a tag");
    case state::comment:
      return fail("the list ends inside a comment");
    case state::cdata:
      return fail("the list ends inside CDATA");
    case state::instruction:
      return fail("the list ends inside a processing instruction");
    case state::text:
      if (!flush_text()) return false;
      break;
    case state::done:
      break;
  }
  if (!open_.empty()) return fail(joined({"the list ends before </", shown(open_.back()), ">"}));
  if (!root_seen_) return fail("no root element");
  return true;
}

bool xml_reader::flush_text() {
  if (token_.empty()) return true;
  std::string text;
  std::string error;
  if (!replace_entities(token_, text, error)) return fail(error);
  token_.clear();
  if (all_space(text)) return true;
  if (open_.empty()) return fail("text outside the root element");
  error = handler_.text(text);
  return error.empty() || fail(error);
}

bool xml_reader::take(char c) {
  switch (state_) {
    case state::done:
      // After the root element only space, comments and processing
      // instructions may follow.
      if (c != '<' && !is_space(c)) return fail("text after the root element");
      [[fallthrough]];
    case state::text:
      if (c == '<') {
        if (!flush_text()) return false;
        state_ = state::markup;
        quote_ = 0;
        return true;
      }
      if (token_.size() >= k_xml_token_limit) {
        // Space between elements may run on; other text may not.
        if (!all_space(token_))
          return fail("a text longer than " + std::to_string(k_xml_token_limit) + " bytes");
        token_.clear();
      }
      token_ += c;
      return true;
    case state::markup:
      if (token_.size() >= k_xml_token_limit)
        return fail("a tag longer than " + std::to_string(k_xml_token_limit) + " bytes");
      if (quote_ != 0) {
        if (c == quote_) quote_ = 0;
        token_ += c;
        return true;
      }
      if (c == '>') return take_markup();
      token_ += c;
      if (token_ == "!--") {
        state_ = state::comment;
        token_.clear();
      } else if (token_ == "![CDATA[") {
        if (open_.empty()) return fail("CDATA outside the root element");
        state_ = state::cdata;
        token_.clear();
      } else if (token_ == "?") {
        state_ = state::instruction;
        token_.clear();
      } else if (token_.size() >= 2 && token_[0] == '!' && token_ != "![" && token_ != "![C" &&
                 token_ != "![CD" && token_ != "![CDA" && token_ != "![CDAT" &&
                 token_ != "![CDATA" && token_ != "!-") {
        return fail("a DOCTYPE or other declaration, which is not read");
      } else if ((c == '"' || c == '\'') && token_.front() != '!') {
        quote_ = c;
      }
      return true;
    case state::comment:
      // Only the last two characters matter: "--" then ">".
      if (c == '>' && token_ == "--") {
        state_ = open_.empty() && root_seen_ ? state::done : state::text;
        token_.clear();
        return true;
      }
      token_ += c;
      if (token_.size() > 2) token_.erase(0, token_.size() - 2);
      return true;
    case state::instruction:
      if (c == '>' && token_ == "?") {
        state_ = open_.empty() && root_seen_ ? state::done : state::text;
        token_.clear();
        return true;
      }
      token_.clear();
      if (c == '?') token_ += c;
      return true;
    case state::cdata:
      token_ += c;
      if (token_.size() >= 3 && token_.compare(token_.size() - 3, 3, "]]>") == 0) {
        token_.resize(token_.size() - 3);
        std::string error = handler_.text(token_);
        token_.clear();
        state_ = state::text;
        if (!error.empty()) return fail(error);
        return true;
      }
      if (token_.size() >= k_xml_token_limit + 3)
        return fail("CDATA longer than " + std::to_string(k_xml_token_limit) + " bytes");
      return true;
  }
  return true;
}

bool xml_reader::take_markup() {
  std::string tag = std::move(token_);
  token_.clear();
  state_ = state::text;
  if (!take_tag(tag)) return false;
  if (open_.empty() && root_seen_) state_ = state::done;
  return true;
}

bool xml_reader::take_tag(std::string_view tag) {
  if (!tag.empty() && tag.front() == '/') {
    std::string_view name = tag.substr(1);
    while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
    if (open_.empty()) return fail(joined({"</", shown(name), "> closes no element"}));
    if (name != open_.back())
      return fail(joined({"</", shown(name), "> closes <", shown(open_.back()), ">"}));
    open_bytes_ -= open_.back().size();
    open_.pop_back();
    const std::string error = handler_.end(name, open_.size());
    return error.empty() || fail(error);
  }
  const bool empty_element = !tag.empty() && tag.back() == '/';
  if (empty_element) tag.remove_suffix(1);
  std::size_t at = 0;
  if (tag.empty() || !is_name_start(tag[0]))
    return fail(joined({"<", shown(tag), "> is not a tag"}));
  while (at < tag.size() && is_name_char(tag[at])) ++at;
  const std::string name(tag.substr(0, at));
  std::vector<xml_attribute> attributes;
  for (;;) {
    const std::size_t before = at;
    while (at < tag.size() && is_space(tag[at])) ++at;
    if (at == tag.size()) break;
    if (at == before || !is_name_start(tag[at]))
      return fail(joined({"<", shown(name), "> has a malformed attribute"}));
    const std::size_t name_start = at;
    while (at < tag.size() && is_name_char(tag[at])) ++at;
    xml_attribute attribute;
    attribute.name = tag.substr(name_start, at - name_start);
    while (at < tag.size() && is_space(tag[at])) ++at;
    if (at == tag.size() || tag[at] != '=')
      return fail(joined({"<", shown(name), "> has a malformed attribute"}));
    ++at;
    while (at < tag.size() && is_space(tag[at])) ++at;
    if (at == tag.size() || (tag[at] != '"' && tag[at] != '\''))
      return fail(joined({"<", shown(name), "> has a malformed attribute"}));
    const char quote = tag[at];
    const std::size_t close = tag.find(quote, at + 1);
    if (close == std::string_view::npos)
      return fail(joined({"<", shown(name), "> has a malformed attribute"}));
    const std::string_view raw = tag.substr(at + 1, close - at - 1);
    if (raw.find('<') != std::string_view::npos)
      return fail(joined({"<", shown(name), "> has a < in an attribute"}));
    std::string error;
    if (!replace_entities(raw, attribute.value, error)) return fail(error);
    for (const xml_attribute& other : attributes) {
      if (other.name == attribute.name)
        return fail(joined({"<", shown(name), "> has two attributes ", shown(attribute.name)}));
    }
    if (attributes.size() == k_xml_attribute_limit) {
      return fail(joined({"<", shown(name), "> has more than ",
                          std::to_string(k_xml_attribute_limit), " attributes"}));
    }
    attributes.push_back(std::move(attribute));
    at = close + 1;
  }
  if (open_.empty() && root_seen_)
    return fail(joined({"a second root element <", shown(name), ">"}));
  if (open_.size() >= k_xml_depth_limit)
    return fail("elements nested deeper than " + std::to_string(k_xml_depth_limit));
  if (!empty_element && open_bytes_ + name.size() > k_xml_token_limit) {
    return fail("the names of the elements open at once pass " + std::to_string(k_xml_token_limit) +
                " bytes");
  }
  root_seen_ = true;
  const std::size_t depth = open_.size();
  if (std::string error = handler_.start(name, attributes, depth); !error.empty())
    return fail(error);
  if (empty_element) {
    const std::string error = handler_.end(name, depth);
    return error.empty() || fail(error);
  }
  open_bytes_ += name.size();
  open_.push_back(name);
  return true;
}

}  // namespace commercial
