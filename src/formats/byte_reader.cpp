/*
 * Decodes little-endian numbers and byte runs from a borrowed buffer. The number readers and skip
 * go through bytes, which checks the length and then moves the cursor, while seek and sub check
 * their own ranges. Failures carry an offset counted from the start of the file, even inside a
 * sub-reader.
 */
#include "formats/byte_reader.hpp"

#include <bit>
#include <cstring>
#include <string>

#include "formats/level_errors.hpp"
#include "platform/errors.hpp"

namespace quarvel {

namespace {
template <class T>
T load_le(const char* p) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, p, sizeof(T));
  std::uint64_t v = 0;
  // Goes from the last byte down, so the host's byte order has no effect: bytes 34 12 give 0x12,
  // then 0x1234.
  for (std::size_t i = sizeof(T); i-- > 0;) v = (v << 8) | b[i];
  if constexpr (sizeof(T) == 1) return std::bit_cast<T>(static_cast<std::uint8_t>(v));
  else if constexpr (sizeof(T) == 2) return std::bit_cast<T>(static_cast<std::uint16_t>(v));
  else if constexpr (sizeof(T) == 4) return std::bit_cast<T>(static_cast<std::uint32_t>(v));
  else return std::bit_cast<T>(v);
}
}  // namespace

void ByteReader::fail(const char* what) const {
  TruncatedInput e(std::string("Unexpected end of file while reading ") + what);
  e.set_input_location(InputLocation{{}, std::nullopt, offset()});
  throw e;
}

std::string_view ByteReader::bytes(std::size_t n, const char* what) {
  // Checked before the cursor moves, so a failure reports where the read began.
  if (!has(n)) fail(what);
  auto out = data_.substr(pos_, n);
  pos_ += n;
  return out;
}

void ByteReader::skip(std::size_t n, const char* what) { bytes(n, what); }

void ByteReader::seek(std::size_t pos, const char* what) {
  // The end itself is a valid position, with nothing remaining.
  if (pos > data_.size()) fail(what);
  pos_ = pos;
}

ByteReader ByteReader::sub(std::size_t pos, std::size_t len, const char* what) const {
  // pos is tested first, as the subtraction would wrap for a pos past the end.
  if (pos > data_.size() || len > data_.size() - pos) {
    // fail reports the cursor's offset, so a copy is moved to the block's start, or to the end if
    // that lies beyond.
    ByteReader at(*this);
    at.pos_ = pos > data_.size() ? data_.size() : pos;
    at.fail(what);
  }
  // With base_ 100 and pos 20, the new reader's offsets begin at 120.
  return ByteReader(data_.substr(pos, len), base_ + pos);
}

std::uint8_t ByteReader::u8(const char* what) { return load_le<std::uint8_t>(bytes(1, what).data()); }
std::int8_t ByteReader::i8(const char* what) { return load_le<std::int8_t>(bytes(1, what).data()); }
std::int16_t ByteReader::i16(const char* what) { return load_le<std::int16_t>(bytes(2, what).data()); }
std::uint16_t ByteReader::u16(const char* what) { return load_le<std::uint16_t>(bytes(2, what).data()); }
std::int32_t ByteReader::i32(const char* what) { return load_le<std::int32_t>(bytes(4, what).data()); }
std::uint32_t ByteReader::u32(const char* what) { return load_le<std::uint32_t>(bytes(4, what).data()); }
float ByteReader::f32(const char* what) { return load_le<float>(bytes(4, what).data()); }
double ByteReader::f64(const char* what) { return load_le<double>(bytes(8, what).data()); }

}  // namespace quarvel
