/*
 * Turns the bytes of a BMP back into a PaletteImage and compares two such images field by field,
 * reporting through gtest expectations that let the test run on. The decoder reads header integers
 * through the two little-endian helpers, then the palette, then the pixel rows, and returns early
 * with what it has when the length rules out reading further.
 */
#pragma once
// Reads back an uncompressed 8-bit BMP by its raw header fields, independently
// of the code that wrote it, checking the fields that make it one.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/image.hpp"

namespace quarvel::test::wadkit {

inline std::uint32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  // Goes from the highest byte down, so bytes 36 04 00 00 give 0x436 = 1078; the unsigned cast
  // keeps bytes from 0x80 up from sign-extending.
  for (std::size_t i = 4; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
  return v;
}
inline std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b.at(at)) |
                                    (static_cast<unsigned char>(b.at(at + 1)) << 8));
}

// The image held by an 8-bit BMP; field failures are reported through gtest.
inline PaletteImage decode_bmp8(const std::string& b) {
  PaletteImage img;
  // 1078 is 14 + 40 header bytes plus 256 palette entries of 4 bytes.
  EXPECT_GE(b.size(), 1078u);
  if (b.size() < 1078) return img;
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(le32(b, 2), b.size()) << "file size field";
  EXPECT_EQ(le32(b, 10), 1078u) << "pixel offset";
  EXPECT_EQ(le32(b, 14), 40u) << "info header size";
  img.width = le32(b, 18);
  img.height = le32(b, 22);
  EXPECT_EQ(le16(b, 26), 1u) << "planes";
  EXPECT_EQ(le16(b, 28), 8u) << "bits per pixel";
  EXPECT_EQ(le32(b, 30), 0u) << "compression";
  // Rows are padded to a multiple of four bytes: widths 5 to 8 all give 8.
  const std::size_t stride = (img.width + 3) / 4 * 4;
  EXPECT_EQ(le32(b, 34), stride * img.height) << "image size";
  EXPECT_EQ(le32(b, 46), 256u) << "colours used";
  for (std::size_t i = 0; i < 256; ++i) {
    img.palette[i * 3 + 0] = static_cast<std::uint8_t>(b[54 + i * 4 + 2]);
    img.palette[i * 3 + 1] = static_cast<std::uint8_t>(b[54 + i * 4 + 1]);
    img.palette[i * 3 + 2] = static_cast<std::uint8_t>(b[54 + i * 4 + 0]);
    EXPECT_EQ(b[54 + i * 4 + 3], '\0') << "reserved byte of colour " << i;
  }
  EXPECT_EQ(b.size(), 1078 + stride * img.height);
  if (b.size() != 1078 + stride * img.height) return img;
  // Rows are stored bottom up, so the last one is read first to put the top row first in indices.
  for (std::size_t row = img.height; row-- > 0;) {
    const std::size_t at = 1078 + row * stride;
    img.indices += b.substr(at, img.width);
    EXPECT_EQ(b.substr(at + img.width, stride - img.width), std::string(stride - img.width, '\0'))
        << "row padding";
  }
  return img;
}

inline void expect_same_image(const PaletteImage& got, const PaletteImage& want) {
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
  EXPECT_EQ(got.indices, want.indices);
  EXPECT_EQ(got.palette, want.palette);
}

}  // namespace quarvel::test::wadkit
