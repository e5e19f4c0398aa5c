#pragma once
// message_sink: where both programs' messages go. A core or a shell reports
// each line of a message, of one kind, to the sink it was given; the sink
// adds what its form needs (standard error adds the line feed; a JSON form
// keeps the warnings and the first error). Tests collect them as text.

#include <cstddef>
#include <string_view>

namespace orvane {

enum class message_kind {
  note,     // normal data, said for information ("Skipping channel N: 0")
  warning,  // an odd value or a part left aside; the work goes on
  error,    // what stopped the work, or an input that is not whole
};

class message_sink {
 public:
  virtual ~message_sink() = default;
  // One line of a message, without its line feed.
  virtual void report(message_kind kind, std::string_view line) = 0;
};

// Reports each line of text, a message whose every line ends in a line
// feed, as one line of kind.
inline void report_lines(message_sink& sink, message_kind kind, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      sink.report(kind, text);
      return;
    }
    sink.report(kind, text.substr(0, end));
    text.remove_prefix(end + 1);
  }
}

}  // namespace orvane
