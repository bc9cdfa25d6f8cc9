/*
 * Decodes uncompressed 8-bit BMP bytes into palette indices and decides whether all pixels show
 * one colour. Both public functions go through read, which checks the headers, then takes the
 * colour table and the rows; it returns nothing for a format it does not handle, and the callers
 * turn TruncatedInput into their own negative answer. one_colour_picture also needs the size of
 * the colour table, which read hands back through its second parameter.
 */
#include "app/fit/picture_colours.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "formats/byte_reader.hpp"
#include "formats/level_errors.hpp"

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

// The picture, with colours: the size of its colour table.
std::optional<PaletteImage> read(ByteReader in, std::uint32_t& colours) {
  if (in.bytes(2, "the signature") != "BM") return std::nullopt;
  in.skip(8, "the file header");
  const std::uint32_t pixels_at = in.u32("the pixel offset");
  const std::uint32_t info_size = in.u32("the info header size");
  // Shorter info headers lay out their fields differently, so the reads below would not fit them.
  if (info_size < bmp::kLeastInfoHeader) return std::nullopt;
  const std::int32_t width = in.i32("the width");
  const std::int32_t height = in.i32("the height");
  in.skip(2, "the planes");
  const std::uint16_t bits = in.u16("the bits per pixel");
  const std::uint32_t compression = in.u32("the compression");
  in.skip(12, "the info header");
  colours = in.u32("the colour count");
  if (bits != bmp::kIndexBits || compression != bmp::kUncompressed || width <= 0 || height == 0)
    return std::nullopt;
  // A count of zero stands for the full table of 256.
  if (colours == 0) colours = bmp::kMostColours;
  if (colours > bmp::kMostColours) return std::nullopt;

  PaletteImage image;
  // The table follows the info header, whose size varies: it starts at byte 54 for a header of 40
  // bytes.
  in.seek(bmp::kFileHeader + info_size, "the colour table");
  for (std::uint32_t i = 0; i < colours; ++i) {
    const std::string_view entry = in.bytes(bmp::kColourBytes, "the colour table");
    for (int c = 0; c < 3; ++c)
      image.palette[3 * i + static_cast<std::uint32_t>(c)] = static_cast<std::uint8_t>(entry[2 - c]);
  }

  // Rows are padded to a multiple of 4 bytes: a width of 5 takes 8, a width of 8 stays 8.
  const std::size_t row_bytes = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  // Widened before abs, because the lowest 32-bit value has no positive counterpart in 32 bits.
  const std::size_t rows = static_cast<std::size_t>(std::abs(static_cast<long long>(height)));
  in.seek(pixels_at, "the pixels");
  // Every row is there before room is made for them.
  if (rows > in.remaining() / row_bytes) return std::nullopt;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(rows);
  image.indices.resize(static_cast<std::size_t>(width) * rows);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::string_view row = in.bytes(row_bytes, "the pixels");
    // A positive height stores the rows from the bottom.
    const std::size_t top = height > 0 ? rows - 1 - r : r;
    // Copies width bytes only, which drops the padding. With 3 rows and a positive height, the
    // first row read lands in row 2.
    image.indices.replace(top * image.width, image.width, row.substr(0, image.width));
  }
  return image;
}

}  // namespace

// Gives nothing both for other formats and for bytes cut short. Indices are not checked against
// the size of the colour table.
std::optional<PaletteImage> read_bmp8(std::string_view bmp) {
  std::uint32_t colours = 0;
  try {
    return read(ByteReader(bmp), colours);
  } catch (const TruncatedInput&) {
    return std::nullopt;
  }
}

bool one_colour_picture(std::string_view bmp) {
  std::uint32_t colours = 0;
  std::optional<PaletteImage> image;
  try {
    image = read(ByteReader(bmp), colours);
  } catch (const TruncatedInput&) {
    return false;
  }
  if (!image) return false;
  std::array<bool, bmp::kMostColours> used{};
  // The cast matters where char is signed: index 200 would otherwise be negative.
  for (const char index : image->indices) used[static_cast<std::uint8_t>(index)] = true;
  std::size_t indices = 0;
  for (const bool u : used) indices += u ? 1 : 0;
  // One index means one colour whatever the table holds, so this comes before the check for
  // indices past the table.
  if (indices <= 1) return true;
  const std::uint8_t* first = nullptr;
  for (std::uint32_t i = 0; i < bmp::kMostColours; ++i) {
    if (!used[i]) continue;
    // An index past the colour table has no colour to compare.
    if (i >= colours) return false;
    const std::uint8_t* colour = &image->palette[3 * i];
    // The first used entry becomes the reference for the rest, so two used entries with equal
    // bytes still count as one colour.
    if (first == nullptr) first = colour;
    if (colour[0] != first[0] || colour[1] != first[1] || colour[2] != first[2]) return false;
  }
  return true;
}

}  // namespace quarvel
