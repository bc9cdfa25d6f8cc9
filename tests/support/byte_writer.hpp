/*
 * Builds a byte string in memory, field by field, for tests that need binary input. The appending
 * calls return the writer itself, so they chain in file order, and the numeric ones wider than a
 * byte end in the private le(), which makes the result the same on hosts of either byte order.
 * Nothing is padded unless zeros() or fixed() is called.
 */
#pragma once
// Little-endian writer for binary test fixtures: each call appends one field.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::test {

class ByteWriter {
 public:
  ByteWriter& u8(std::uint8_t v) {
    bytes_.push_back(static_cast<char>(v));
    return *this;
  }
  ByteWriter& i8(std::int8_t v) { return u8(static_cast<std::uint8_t>(v)); }
  ByteWriter& boolean(bool v) { return u8(v ? 1 : 0); }
  ByteWriter& i16(std::int16_t v) { return le(static_cast<std::uint16_t>(v), 2); }
  ByteWriter& i32(std::int32_t v) { return le(static_cast<std::uint32_t>(v), 4); }
  ByteWriter& f32(float v) { return le(std::bit_cast<std::uint32_t>(v), 4); }
  ByteWriter& f64(double v) { return le(std::bit_cast<std::uint64_t>(v), 8); }
  ByteWriter& vec(float x, float y, float z) { return f32(x).f32(y).f32(z); }
  ByteWriter& raw(std::string_view s) {
    bytes_.append(s);
    return *this;
  }
  ByteWriter& zeros(std::size_t n) {
    bytes_.append(n, '\0');
    return *this;
  }
  // Text padded with NULs to a fixed width (cut when longer).
  ByteWriter& fixed(std::string_view s, std::size_t width) {
    bytes_.append(s.substr(0, width));
    // "AB" at width 4 adds two NULs; at width 2 or less it adds none, so no terminator follows.
    // std::min keeps the unsigned subtraction from wrapping for longer text.
    return zeros(width - std::min(width, s.size()));
  }
  // 1-byte length, then the bytes.
  ByteWriter& lp(std::string_view s) {
    u8(static_cast<std::uint8_t>(s.size()));
    return raw(s);
  }
  // 4-byte length, then the bytes.
  ByteWriter& lp2(std::string_view s) {
    i32(static_cast<std::int32_t>(s.size()));
    return raw(s);
  }
  ByteWriter& rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return u8(r).u8(g).u8(b); }
  ByteWriter& rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return u8(r).u8(g).u8(b).u8(a);
  }

  const std::string& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  // Emits the low n bytes of v, lowest first: 0x1234 with n = 2 gives 34 12.
  ByteWriter& le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  std::string bytes_;
};

}  // namespace quarvel::test
