/*
 * Turns the bytes under a ByteReader's cursor into level fields, each call leaving the cursor just
 * behind the field it read. Running out of bytes is mostly caught by the reader itself; the checks
 * added here concern values, such as bad lengths or non-finite floats, and report the offset where
 * the field begins.
 */
#include "formats/fields.hpp"

#include <cmath>
#include <string_view>

#include "formats/level_errors.hpp"
#include "platform/errors.hpp"

namespace quarvel {

namespace {

// The failure type is a template parameter so that the throw keeps its exact type; only the offset
// is filled in, not the file or line.
template <class Failure>
[[noreturn]] void fail_at(std::size_t offset, const std::string& text) {
  Failure e(text);
  e.set_input_location(InputLocation{{}, std::nullopt, offset});
  throw e;
}

std::string up_to_nul(std::string_view bytes) {
  // Without a NUL, find gives npos and substr keeps the whole text.
  return std::string(bytes.substr(0, bytes.find('\0')));
}

}  // namespace

int read_byte(ByteReader& r) { return r.i8("a byte"); }
bool read_bool(ByteReader& r) { return r.u8("a boolean") != 0; }
int read_short(ByteReader& r) { return r.i16("a short"); }
std::int32_t read_int(ByteReader& r) { return r.i32("an integer"); }
double read_float(ByteReader& r) { return static_cast<double>(r.f32("a float")); }
double read_double(ByteReader& r) { return r.f64("a double"); }

std::string read_string(ByteReader& r, std::size_t n) {
  return std::string(r.bytes(n, "a string"));
}

std::string read_ntstring(ByteReader& r, std::size_t n) {
  // All n bytes are consumed even when the NUL comes early, so the next field is read from the
  // right place.
  return up_to_nul(r.bytes(n, "a string"));
}

std::string read_lpstring(ByteReader& r) {
  const int length = r.i8("a string length");
  if (length == 0) return {};
  // The length byte was read as signed: a stored 200 arrives as -56, and adding 256 restores it.
  return read_ntstring(r, static_cast<std::size_t>(length < 0 ? length + 256 : length));
}

std::string read_lpstring2(ByteReader& r) {
  // Taken before the length is read, so both failures below point at the length field.
  const std::size_t at = r.offset();
  if (!r.has(4)) {
    r.skip(r.remaining());
    // This failure has no text of its own: it only marks the end of the data.
    fail_at<EndOfFileException>(at, "");
  }
  const std::int32_t length = r.i32();
  if (length == -1 || length == 0) return {};
  if (length < -1) fail_at<TruncatedInput>(at, "Invalid string length " + std::to_string(length));
  return read_ntstring(r, static_cast<std::size_t>(length));
}

ColourRGB read_colour(ByteReader& r) {
  const auto b = r.bytes(3, "a colour");
  // Through unsigned char, since a plain char may be signed and a component of 200 would become
  // -56.
  return {static_cast<unsigned char>(b[0]), static_cast<unsigned char>(b[1]),
          static_cast<unsigned char>(b[2])};
}

ColourRGBA read_colour_rgba(ByteReader& r) {
  const auto b = r.bytes(4, "a colour");
  return {static_cast<unsigned char>(b[0]), static_cast<unsigned char>(b[1]),
          static_cast<unsigned char>(b[2]), static_cast<unsigned char>(b[3])};
}

Triple read_vector3D(ByteReader& r) {
  if (!r.has(12)) r.skip(12, "a vector");  // fails where the vector starts
  const double x = r.f32();
  const double y = r.f32();
  const double z = r.f32();
  return {x, y, z};
}

Triple read_angles(ByteReader& r) { return read_vector3D(r); }

double read_finite_float(ByteReader& r) {
  // Reading moves the cursor four bytes on, so the float's own offset is saved first.
  const std::size_t at = r.offset();
  const double value = read_float(r);
  if (!std::isfinite(value)) {
    const char* shown = std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    fail_at<ConversionError>(at, std::string("A float of a brush face is not a finite number: ") +
                                     shown);
  }
  return value;
}

Triple read_finite_vector3D(ByteReader& r) {
  if (!r.has(12)) r.skip(12, "a vector");  // fails where the vector starts
  const double x = read_finite_float(r);
  const double y = read_finite_float(r);
  const double z = read_finite_float(r);
  return {x, y, z};
}

void require_records(const ByteReader& r, std::int64_t count, std::size_t record_size,
                     const char* what) {
  if (count <= 0) return;
  // count < 2^63 and record_size is a small constant, so compare by division
  // to stay clear of overflow.
  if (static_cast<std::uint64_t>(count) > r.remaining() / record_size) {
    // With 100 bytes left and 12-byte records, 100 / 12 gives 8, so a count of 8 passes and 9
    // fails. The cursor is not moved, and record_size must not be 0.
    fail_at<TruncatedInput>(r.offset(),
                            std::string("Unexpected end of file while reading ") + what);
  }
}

}  // namespace quarvel
