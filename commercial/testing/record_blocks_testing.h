#pragma once
// Test helpers for commercial: the marking pass's sources and outputs in
// memory, and the failures a descriptor can give.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "commercial/core/record_blocks.h"
#include "common/byte_sink.h"

namespace commercial {

inline std::span<std::uint8_t> writable_bytes(std::string& text) {
  return {reinterpret_cast<std::uint8_t*>(text.data()), text.size()};
}

// An in-place output that keeps its own copy of the file: each rewrite
// lands at its offset, so what the pass leaves alone keeps its old bytes.
class rewrite_recorder final : public record_sink {
 public:
  explicit rewrite_recorder(std::string file) : record_sink(true), file_(std::move(file)) {}
  int write_block(std::span<const std::uint8_t>) override { return 0; }
  int rewrite(std::span<const std::uint8_t> bytes, std::uint64_t offset) override {
    const auto at = static_cast<std::size_t>(offset);
    if (file_.size() < at + bytes.size()) file_.resize(at + bytes.size());
    file_.replace(at, bytes.size(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ++rewrites_;
    return 0;
  }
  const std::string& file() const { return file_; }
  std::size_t rewrites() const { return rewrites_; }

 private:
  std::string file_;
  std::size_t rewrites_ = 0;
};

// An index in memory whose read fails with error once its records are
// handed out.
class failing_source final : public record_source {
 public:
  failing_source(std::span<std::uint8_t> bytes, int error) : records_(bytes), error_(error) {}
  std::span<std::uint8_t> next_records() override {
    const std::span<std::uint8_t> block = records_.next_records();
    ended_ = block.empty();
    return block;
  }
  std::uint64_t records_offset() const override { return records_.records_offset(); }
  std::span<std::uint8_t> fragment() override { return records_.fragment(); }
  int error() const override { return ended_ ? error_ : 0; }

 private:
  memory_records records_;
  int error_;
  bool ended_ = false;
};

// A byte sink that takes good_writes writes, then fails every write with
// error.
class failing_sink final : public orvane::byte_sink {
 public:
  failing_sink(int error, std::size_t good_writes = 0) : error_(error), good_writes_(good_writes) {}
  using orvane::byte_sink::write;
  int write(std::string_view bytes) override {
    if (good_writes_ == 0) return error_;
    --good_writes_;
    bytes_.append(bytes);
    return 0;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  int error_;
  std::size_t good_writes_;
  std::string bytes_;
};

}  // namespace commercial
