// message_forms: a message's text from its form.
#include "commercial/core/message_forms.h"

namespace commercial {

std::string message_text(listed_pattern pattern, std::initializer_list<std::string_view> values) {
  std::string text;
  const std::string_view rest = pattern.pattern();
  const std::string_view* value = values.begin();
  std::size_t at = 0;
  for (std::size_t hole = rest.find("%s"); hole != std::string_view::npos;
       hole = rest.find("%s", at)) {
    text.append(rest.substr(at, hole - at));
    // A value is appended and never searched, so a "%s" inside it stays as written. Holes past the
    // last value become empty, and values past the last hole go unused.
    if (value != values.end()) text.append(*value++);
    at = hole + 2;
  }
  text.append(rest.substr(at));
  return text;
}

}  // namespace commercial
