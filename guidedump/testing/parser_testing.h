#pragma once
// Helpers for the parser tests: the exact soft-check line that a check
// prints, with the line number read from the check's own source file, and
// byte surgery on a record's file form.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "common/be_cursor.h"
#include "guidedump/testing/listing_testing.h"

namespace guidedump {

// The line "Unexpected <expression> <module>:<line>\n" that the check
// SOFT_CHECK(messages, <expression>) in <module>.cc prints. The check must stand in
// that file exactly once.
inline std::string unexpected_line(const std::string& module, const std::string& expression) {
  const std::string path = std::string(GUIDEDUMP_SOURCE_DIR) + "/" + module + ".cc";
  std::ifstream source(path);
  const std::string wanted = "SOFT_CHECK(messages, " + expression + ");";
  std::string text;
  int line = 0;
  int found = 0;
  int matches = 0;
  while (std::getline(source, text)) {
    ++line;
    if (text.find(wanted) != std::string::npos) {
      found = line;
      ++matches;
    }
  }
  if (matches != 1) {
    ADD_FAILURE() << wanted << " stands " << matches << " times in " << path;
    return "<no single check " + expression + " in " + module + ".cc>\n";
  }
  return "Unexpected " + expression + " " + module + ":" + std::to_string(found) + "\n";
}

// Runs a record parser, with messages when it reports any.
template <typename Parse, typename Record>
int parse_with(Parse parse, orvane::be_cursor& c, Record& record, message_sink& messages) {
  if constexpr (std::is_invocable_v<Parse, orvane::be_cursor&, Record&, message_sink&>) {
    return parse(c, record, messages);
  } else {
    return parse(c, record);
  }
}

// Overwrites bytes of a record's file form with a big-endian value.
inline void put_at(std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t width,
                   std::uint64_t value) {
  for (std::size_t i = 0; i < width; ++i) {
    bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
  }
}

// A cursor over all of bytes.
inline orvane::be_cursor cursor_over(const std::vector<std::uint8_t>& bytes) {
  return orvane::be_cursor(bytes.data(), bytes.size());
}

// A value with a different byte at each position, as wide as a field.
inline std::uint64_t pattern_of(std::size_t width) {
  return 0x8192a3b4c5d6e7f8u >> (64 - 8 * width);
}

// One integer field of a record: where its file form puts it and how to
// read it back from the parsed record.
template <typename Record>
struct field_case {
  const char* name;
  std::size_t offset;
  std::size_t width;
  std::uint64_t (*get)(const Record&);
};
#define FIELD(Record, field, offset, width)                                         \
  field_case<Record> {                                                              \
#field, offset, width, [](const Record& r) -> std::uint64_t { return r.field; } \
  }

// Writes a pattern at each field's offset of base in turn and checks that
// the parser puts exactly that value into the field.
template <typename Record, typename Parse>
void expect_fields_at_offsets(const std::vector<std::uint8_t>& base, Parse parse,
                              const std::vector<field_case<Record>>& cases) {
  for (const auto& field : cases) {
    SCOPED_TRACE(field.name);
    std::vector<std::uint8_t> bytes = base;
    put_at(bytes, field.offset, field.width, pattern_of(field.width));
    Record record{};
    orvane::be_cursor c = cursor_over(bytes);
    int result = -1;
    messages_of([&](message_sink& m) { result = parse_with(parse, c, record, m); });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(field.get(record), pattern_of(field.width));
  }
}

// A fixed-width text field: its bytes are copied unchanged, with no
// terminator added, from offset to offset + size.
template <typename Record, typename Parse, std::size_t N>
void expect_text_at_offset(const std::vector<std::uint8_t>& base, Parse parse, std::size_t offset,
                           char (Record::*field)[N]) {
  std::vector<std::uint8_t> bytes = base;
  for (std::size_t i = 0; i < N; ++i)
    bytes.at(offset + i) = static_cast<std::uint8_t>('A' + i % 26);
  Record record{};
  orvane::be_cursor c = cursor_over(bytes);
  int result = -1;
  messages_of([&](message_sink& m) { result = parse_with(parse, c, record, m); });
  ASSERT_EQ(result, 0);
  EXPECT_EQ(std::string(record.*field, N),
            std::string(reinterpret_cast<const char*>(bytes.data() + offset), N));
}

// A parser given one byte less than its record returns -1 without reading:
// the cursor stays, the record keeps every byte, nothing is printed. Given
// its record and more, it moves the cursor by exactly the record's size.
template <typename Record, typename Parse>
void expect_whole_record_or_nothing(const std::vector<std::uint8_t>& valid, Parse parse) {
  const std::size_t size = valid.size();
  {
    const std::vector<std::uint8_t> short_bytes(valid.begin(), valid.end() - 1);
    orvane::be_cursor c = cursor_over(short_bytes);
    Record record;
    std::memset(static_cast<void*>(&record), 0xAB, sizeof record);
    int result = 0;
    EXPECT_EQ(messages_of([&](message_sink& m) { result = parse_with(parse, c, record, m); }), "");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(c.pos, short_bytes.data());
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&record);
    EXPECT_EQ(std::vector<std::uint8_t>(raw, raw + sizeof record),
              std::vector<std::uint8_t>(sizeof record, 0xAB));
  }
  {
    std::vector<std::uint8_t> longer = valid;
    longer.insert(longer.end(), {1, 2, 3});
    orvane::be_cursor c = cursor_over(longer);
    Record record{};
    int result = -1;
    messages_of([&](message_sink& m) { result = parse_with(parse, c, record, m); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(c.pos, longer.data() + size);
  }
}

}  // namespace guidedump
