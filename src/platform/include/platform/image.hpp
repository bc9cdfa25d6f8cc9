#pragma once
// 8-bit palette images: saving as uncompressed BMP, and reading the size of
// an existing image file.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace quarvel {

inline constexpr std::size_t PALETTE_SIZE = 768;

struct PaletteImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string indices;  // width*height index bytes, rows from the top
  std::array<std::uint8_t, PALETTE_SIZE> palette{};  // 256 RGB triples
};

// The BMP file bytes: BITMAPFILEHEADER, 40-byte info header, 256-entry colour
// table, rows bottom-up padded to 4 bytes.
std::string encode_bmp8(const PaletteImage& image);
// Writes encode_bmp8 to path, whole or not at all (hostfs::FileSink);
// throws QuarvelError on failure.
void save_bmp8(const PaletteImage& image, const std::string& path);
// Width and height of an image file; throws QuarvelError when it is not one.
std::pair<int, int> image_size(const std::string& path);

}  // namespace quarvel
