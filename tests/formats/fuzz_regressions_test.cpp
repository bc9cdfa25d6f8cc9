// Inputs on which the fuzz targets (fuzz/) once found a crash, a hang or an
// unbounded allocation, each kept as the bytes that showed it and named after
// what broke. Each must now end in one of the program's own failure kinds,
// quickly.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "errors.hpp"
#include "formats/wad3_reader.hpp"
#include "platform/image.hpp"
#include "support/temp_folder.hpp"

namespace quarvel {
namespace {

using test::TempFolder;

std::string le32(std::uint32_t v) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
  return out;
}

// The failure kind and text a reading ends with, or "none".
template <class Read>
std::string outcome(Read&& read) {
  try {
    read();
  } catch (const QuarvelError& e) {
    return std::string(e.kind()) + ": " + e.what();
  }
  return "none";
}

// A texture 0 pixels wide and 0x20002000 rows high needs no pixel bytes, so it
// decoded; saving it as a BMP then wrote half a billion empty rows (minutes).
TEST(FuzzRegressions, WadTextureZeroWideButHalfABillionRowsHungWhenSaved) {
  TempFolder folder;
  std::string lump = std::string("{GRATE") + std::string(10, '\0');  // name
  lump += le32(0) + le32(0x20002000);                               // width, height
  lump += le32(40) + le32(40) + le32(40) + le32(40);                // mip offsets
  lump += std::string(768, '\x11') + std::string(2, '\0');          // palette, padding
  std::string wad = "WAD3" + le32(1) + le32(12 + static_cast<std::uint32_t>(lump.size()));
  wad += lump;
  wad += le32(12) + le32(static_cast<std::uint32_t>(lump.size())) + le32(static_cast<std::uint32_t>(lump.size()));
  wad += std::string("\x43\0\0\0", 4) + std::string("{GRATE") + std::string(10, '\0');
  folder.write("zero.wad", wad);
  const std::string file = folder.text("zero.wad");

  EXPECT_EQ(outcome([&] { Wad3Reader package(file); }),
            "InvalidFormatException: " + file +
                " is a damaged WAD3 file: texture {GRATE has no pixels (0 x 536879104).");

  // The image writer refuses such an image on its own as well.
  PaletteImage image;
  image.height = 0x20002000;
  EXPECT_EQ(outcome([&] { encode_bmp8(image); }),
            "QuarvelError: An image of 0 x 536879104 pixels has no pixels to save as a BMP file");
}

}  // namespace
}  // namespace quarvel
