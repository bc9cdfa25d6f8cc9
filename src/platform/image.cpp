/*
 * Turns a palette image into the bytes of an 8-bit Windows bitmap and saves them, and reads the
 * dimensions of an existing image file through stb_image. Encoding builds the whole file in
 * memory: the image is checked first, then headers, colour table and padded rows are appended in
 * the order the format fixes. Saving passes that string to a FileSink, while the size query works
 * on its own from a file's bytes. Failures surface as QuarvelError.
 */
#include "platform/image.hpp"

#include <climits>
#include <cstdint>
#include <string>

#include "platform/errors.hpp"
#include "platform/hostfs.hpp"

// The one translation unit of the library that holds stb_image's code.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace quarvel {

namespace {

// Layout of an uncompressed 8-bit Windows bitmap.
namespace bmp_layout {
inline constexpr std::uint32_t kFileHeaderSize = 14;
inline constexpr std::uint32_t kInfoHeaderSize = 40;
inline constexpr std::uint32_t kColours = 256;
inline constexpr std::uint32_t kColourTableSize = kColours * 4;  // B, G, R, reserved
// 14 + 40 + 1024 = 1078: the pixels start right after the colour table.
inline constexpr std::uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + kColourTableSize;
inline constexpr std::uint16_t kBitsPerPixel = 8;
inline constexpr std::uint32_t kCompressionNone = 0;  // BI_RGB
}  // namespace bmp_layout

void put_u16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// Shifting out the low byte first gives little-endian output on any host: 1078 (0x436) becomes 36
// 04 00 00.
void put_u32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

}  // namespace

std::string encode_bmp8(const PaletteImage& image) {
  using namespace bmp_layout;
  const std::uint64_t width = image.width;
  const std::uint64_t height = image.height;
  // Rows are padded to whole 4-byte words.
  const std::uint64_t stride = (width + 3) / 4 * 4;
  const std::uint64_t pixel_bytes = stride * height;
  // Without pixels there is no bitmap, only rows of nothing to write.
  if (width == 0 || height == 0)
    throw QuarvelError("An image of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels has no pixels to save as a BMP file");
  // The header holds the sides as signed and the file size as unsigned 32-bit numbers, so the
  // casts below lose nothing. Bounded sides also keep width * height from wrapping in the next
  // check.
  if (width > INT32_MAX || height > INT32_MAX || kPixelOffset + pixel_bytes > UINT32_MAX)
    throw QuarvelError("An image of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels is too large for a BMP file");
  if (image.indices.size() < width * height)
    throw QuarvelError("An image of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels has only " + std::to_string(image.indices.size()) + " pixel bytes");

  std::string out;
  out.reserve(kPixelOffset + pixel_bytes);

  // BITMAPFILEHEADER
  out += "BM";
  // A 5 x 3 image has a stride of 8 and 24 pixel bytes, so 1102 is written here.
  put_u32(out, static_cast<std::uint32_t>(kPixelOffset + pixel_bytes));
  put_u16(out, 0);
  put_u16(out, 0);
  put_u32(out, kPixelOffset);

  // BITMAPINFOHEADER; a positive height means rows are stored bottom-up.
  put_u32(out, kInfoHeaderSize);
  put_u32(out, static_cast<std::uint32_t>(width));
  put_u32(out, static_cast<std::uint32_t>(height));
  put_u16(out, 1);  // planes
  put_u16(out, kBitsPerPixel);
  put_u32(out, kCompressionNone);
  put_u32(out, static_cast<std::uint32_t>(pixel_bytes));
  put_u32(out, 0);  // horizontal resolution: unspecified
  put_u32(out, 0);  // vertical resolution: unspecified
  put_u32(out, kColours);
  put_u32(out, 0);  // every colour is important

  for (std::uint32_t i = 0; i < kColours; ++i) {
    // The palette is read as R, G, B triples, so the offsets run backwards to give B, G, R.
    out.push_back(static_cast<char>(image.palette[i * 3 + 2]));
    out.push_back(static_cast<char>(image.palette[i * 3 + 1]));
    out.push_back(static_cast<char>(image.palette[i * 3 + 0]));
    out.push_back('\0');
  }

  // Zero to three bytes; a width of 5 needs 3.
  const std::string padding(stride - width, '\0');
  // The test comes before the decrement, so the unsigned counter visits height - 1 down to 0 and
  // stops without wrapping.
  for (std::uint64_t row = height; row-- > 0;) {
    out.append(image.indices, row * width, width);
    out += padding;
  }
  return out;
}

void save_bmp8(const PaletteImage& image, const std::string& path) {
  // If encoding throws, the unclosed sink drops its new file and the old one at path stays; only
  // close() puts the new bytes in place.
  hostfs::FileSink file(path);
  file.write(encode_bmp8(image));
  file.close();
}

std::pair<int, int> image_size(const std::string& path) {
  const std::string bytes = hostfs::read_file(path);
  int width = 0, height = 0, channels = 0;
  // stb_image takes the length as an int, so the size is tested before the cast. Only the image's
  // header is parsed, not its pixels.
  if (bytes.size() > INT_MAX ||
      !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                             static_cast<int>(bytes.size()), &width, &height, &channels)) {
    // stb_image is asked for a reason only when it was actually called.
    const char* reason = bytes.size() > INT_MAX ? "file too large" : stbi_failure_reason();
    throw QuarvelError("Could not read the size of image " + hostfs::display(path) + ": " +
                       (reason ? reason : "unknown image format"));
  }
  return {width, height};
}

}  // namespace quarvel
