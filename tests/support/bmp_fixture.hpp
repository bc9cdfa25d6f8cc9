#pragma once
// Writes a small 8-bit BMP of the given size for tests that need a texture
// image on disk.

#include <cstdint>
#include <string>

#include "platform/image.hpp"

namespace quarvel::test {

inline std::string bmp_bytes(std::uint32_t width, std::uint32_t height, std::uint8_t fill = 7) {
  PaletteImage image;
  image.width = width;
  image.height = height;
  image.indices.assign(static_cast<std::size_t>(width) * height, static_cast<char>(fill));
  for (std::size_t i = 0; i < image.palette.size(); ++i)
    image.palette[i] = static_cast<std::uint8_t>(i / 3);
  return encode_bmp8(image);
}

// A picture of vertical stripes a pixel wide through the first colours
// indices (each palette entry a grey of its own): one colour when colours is 1.
inline std::string striped_bmp(std::uint32_t width, std::uint32_t height, unsigned colours) {
  PaletteImage image;
  image.width = width;
  image.height = height;
  image.indices.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < image.indices.size(); ++i)
    image.indices[i] = static_cast<char>(i % width % colours);
  for (std::size_t i = 0; i < image.palette.size(); ++i)
    image.palette[i] = static_cast<std::uint8_t>(i / 3);
  return encode_bmp8(image);
}

}  // namespace quarvel::test
