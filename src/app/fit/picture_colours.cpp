#include "app/fit/picture_colours.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "formats/byte_reader.hpp"
#include "platform/errors.hpp"

namespace quarvel {

namespace {

namespace bmp {
constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kLeastInfoHeader = 40;
constexpr std::uint16_t kIndexBits = 8;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kMostColours = 256;
constexpr std::size_t kColourBytes = 4;  // blue, green, red, unused
}  // namespace bmp

bool one_colour(ByteReader in) {
  if (in.bytes(2, "the signature") != "BM") return false;
  in.skip(8, "the file header");
  const std::uint32_t pixels_at = in.u32("the pixel offset");
  const std::uint32_t info_size = in.u32("the info header size");
  if (info_size < bmp::kLeastInfoHeader) return false;
  const std::int32_t width = in.i32("the width");
  const std::int32_t height = in.i32("the height");
  in.skip(2, "the planes");
  const std::uint16_t bits = in.u16("the bits per pixel");
  const std::uint32_t compression = in.u32("the compression");
  in.skip(12, "the info header");
  std::uint32_t colours = in.u32("the colour count");
  if (bits != bmp::kIndexBits || compression != bmp::kUncompressed || width <= 0 || height == 0)
    return false;
  if (colours == 0) colours = bmp::kMostColours;
  if (colours > bmp::kMostColours) return false;

  in.seek(bmp::kFileHeader + info_size, "the colour table");
  std::array<std::array<std::uint8_t, 3>, bmp::kMostColours> palette{};
  for (std::uint32_t i = 0; i < colours; ++i) {
    const std::string_view entry = in.bytes(bmp::kColourBytes, "the colour table");
    palette[i] = {static_cast<std::uint8_t>(entry[0]), static_cast<std::uint8_t>(entry[1]),
                  static_cast<std::uint8_t>(entry[2])};
  }

  const std::size_t row_bytes = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  const std::size_t rows = static_cast<std::size_t>(std::abs(static_cast<long long>(height)));
  in.seek(pixels_at, "the pixels");
  // Every row is there before any is looked at.
  if (rows > in.remaining() / row_bytes) return false;
  std::array<bool, bmp::kMostColours> used{};
  for (std::size_t r = 0; r < rows; ++r) {
    const std::string_view row = in.bytes(row_bytes, "the pixels");
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x)
      used[static_cast<std::uint8_t>(row[x])] = true;
  }
  std::size_t indices = 0;
  for (const bool u : used) indices += u ? 1 : 0;
  if (indices <= 1) return true;
  const std::array<std::uint8_t, 3>* first = nullptr;
  for (std::uint32_t i = 0; i < bmp::kMostColours; ++i) {
    if (!used[i]) continue;
    // An index past the colour table has no colour to compare.
    if (i >= colours) return false;
    if (first == nullptr) first = &palette[i];
    if (palette[i] != *first) return false;
  }
  return true;
}

}  // namespace

bool one_colour_picture(std::string_view bmp) {
  try {
    return one_colour(ByteReader(bmp));
  } catch (const TruncatedInput&) {
    return false;
  }
}

}  // namespace quarvel
