#pragma once
// Field readers of the binary level formats (RMF, JMF): little-endian numbers,
// colours, vectors and the three forms of stored text, one field at a time.
// Texts stay raw bytes (one char per byte), cut at their first NUL.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/byte_reader.hpp"
#include "formats/level_errors.hpp"

namespace quarvel {

using ColourRGB = std::array<int, 3>;
using ColourRGBA = std::array<int, 4>;
using Triple = std::array<double, 3>;

int read_byte(ByteReader& r);  // signed, -128..127
bool read_bool(ByteReader& r);
int read_short(ByteReader& r);  // signed 16-bit
std::int32_t read_int(ByteReader& r);
double read_float(ByteReader& r);  // float32 widened exactly
double read_double(ByteReader& r);
// n bytes, uninterpreted.
std::string read_string(ByteReader& r, std::size_t n);
// n bytes; the text is what precedes the first NUL (all n when there is none).
std::string read_ntstring(ByteReader& r, std::size_t n);
// 1-byte length (0..255), then a fixed-width text of that many bytes.
std::string read_lpstring(ByteReader& r);
// Signed 4-byte length, then a fixed-width text of that many bytes. A length
// of -1 or 0 is the empty text. EndOfFileException when fewer than 4 bytes are
// left for the length (they are consumed); TruncatedInput for a length below
// -1 or a text cut short.
std::string read_lpstring2(ByteReader& r);
ColourRGB read_colour(ByteReader& r);
ColourRGBA read_colour_rgba(ByteReader& r);
Triple read_vector3D(ByteReader& r);  // x, y, z as float32
Triple read_angles(ByteReader& r);
// The same for the floats of brush faces (positions, normals, texture axes,
// shifts, scales, rotations): infinity and nan are refused as a
// ConversionError at the float's offset, since they would reach the output.
double read_finite_float(ByteReader& r);
Triple read_finite_vector3D(ByteReader& r);

// Fails as truncated input unless count records of record_size bytes each
// are left, so that a count read from a file is never trusted before the
// bytes it describes are known to be there. A count of 0 or less passes.
void require_records(const ByteReader& r, std::int64_t count, std::size_t record_size,
                     const char* what);

}  // namespace quarvel
