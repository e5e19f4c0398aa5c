#pragma once
// Test helpers for standard-input mode: dump_stream over bytes in memory,
// with its listing and messages, and counts of a listing's lines.

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "guidedump/testing/listing_testing.h"
#include "guidedump/core/stream.h"

// A stream over bytes (fmemopen wants a buffer even for no bytes).
inline std::FILE* stream_over(const std::vector<std::uint8_t>& bytes) {
  static std::uint8_t empty = 0;
  void* data = bytes.empty() ? &empty : const_cast<std::uint8_t*>(bytes.data());
  return fmemopen(data, bytes.size(), "r");
}

struct streamed {
  int result = 0;
  std::string listing;
  std::string err;
};

inline streamed dump_stream_of(std::FILE* stream) {
  streamed s;
  s.err = messages_of([&] { s.listing = listing_of([&] { s.result = dump_stream(stream); }); });
  return s;
}

inline streamed dump_stream_of(const std::vector<std::uint8_t>& bytes) {
  std::FILE* stream = stream_over(bytes);
  if (stream == nullptr) {
    ADD_FAILURE() << "fmemopen failed";
    return {};
  }
  streamed s = dump_stream_of(stream);
  std::fclose(stream);
  return s;
}

// The number of lines of text that are exactly line.
inline std::size_t count_of(const std::string& text, const std::string& line) {
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    if (text.compare(start, end - start, line) == 0) ++count;
    start = end + 1;
  }
  return count;
}

// Lines of a dump_snapshot listing: the snapshot's own channels and shows
// (the show that each guide channel holds stands deeper).
inline const std::string k_channel_line = "    Guide Channel {";
inline const std::string k_show_line = "    Orvane Show {";

