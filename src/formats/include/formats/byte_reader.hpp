#pragma once
// One bounds-checked cursor over a byte buffer serves every binary format
// (RMF, JMF, WAD3). It knows its offset, so a truncated-input failure can say
// where it happened. Readers never copy out of a buffer on their own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/level_errors.hpp"

namespace quarvel {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::string_view data, std::size_t base_offset = 0)
      : data_(data), base_(base_offset) {}

  std::size_t offset() const { return base_ + pos_; }  // from the start of the file
  std::size_t position() const { return pos_; }        // within this reader
  std::size_t size() const { return data_.size(); }
  std::size_t remaining() const { return data_.size() - pos_; }
  bool has(std::size_t n) const { return n <= remaining(); }

  // Each throws TruncatedInput ("Unexpected end of file while reading <what>")
  // when fewer bytes remain than it decodes. All numbers little-endian.
  std::uint8_t u8(const char* what = "a byte");
  std::int8_t i8(const char* what = "a byte");
  std::int16_t i16(const char* what = "a short");
  std::uint16_t u16(const char* what = "a short");
  std::int32_t i32(const char* what = "an integer");
  std::uint32_t u32(const char* what = "an integer");
  float f32(const char* what = "a float");
  double f64(const char* what = "a double");
  std::string_view bytes(std::size_t n, const char* what = "a string");
  void skip(std::size_t n, const char* what = "raw bytes");
  // Moves to an absolute position within this reader (bounds-checked).
  void seek(std::size_t pos, const char* what = "an offset");
  // A reader over [pos, pos + len) of this one (bounds-checked).
  ByteReader sub(std::size_t pos, std::size_t len, const char* what = "a block") const;

 private:
  [[noreturn]] void fail(const char* what) const;
  std::string_view data_;
  std::size_t base_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace quarvel
