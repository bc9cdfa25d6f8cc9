/*
 * Checks that palette images become correct 8-bit BMP files and that image sizes are read back
 * from disk. One test pins the encoded bytes against the BMP layout; the next saves images of
 * several sizes and reads each file back through the test kit's decoder, image_size and stb_image,
 * so a mistake that the encoder shares with one reader still shows. The rest feed in bad images
 * and files and expect a QuarvelError.
 */
#include "platform/image.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <string>

#include "platform/errors.hpp"
#include "support/bmp_check.hpp"
#include "support/scratch_dir.hpp"
#include "support/wad_builder.hpp"

namespace quarvel {
namespace {

namespace wadkit = test::wadkit;

PaletteImage sample_image(std::uint32_t w, std::uint32_t h, unsigned seed) {
  PaletteImage img;
  img.width = w;
  img.height = h;
  img.indices = wadkit::pattern_pixels(w, h, seed);
  img.palette = wadkit::pattern_palette(seed);
  return img;
}

TEST(EncodeBmp8, HeaderColourTableAndRowsByteForByte) {
  // 3 x 2: each row padded by one byte; the bottom row comes first.
  PaletteImage img;
  img.width = 3;
  img.height = 2;
  img.indices = std::string("\x01\x02\x03\xFD\xFE\xFF", 6);
  img.palette[0] = 0x10;  // colour 0: red 0x10, green 0x20, blue 0x30
  img.palette[1] = 0x20;
  img.palette[2] = 0x30;
  img.palette[765] = 0xAA;  // colour 255
  const std::string bmp = encode_bmp8(img);

  // 1078 is the 14-byte file header, the 40-byte info header and 256 colours of 4 bytes; 8 is two
  // rows of 4 bytes.
  ASSERT_EQ(bmp.size(), 1078u + 8u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(wadkit::le32(bmp, 2), 1086u);
  EXPECT_EQ(wadkit::le32(bmp, 6), 0u);
  EXPECT_EQ(wadkit::le32(bmp, 10), 1078u);
  EXPECT_EQ(wadkit::le32(bmp, 14), 40u);
  EXPECT_EQ(wadkit::le32(bmp, 18), 3u);
  EXPECT_EQ(wadkit::le32(bmp, 22), 2u);
  EXPECT_EQ(wadkit::le16(bmp, 26), 1u);
  EXPECT_EQ(wadkit::le16(bmp, 28), 8u);
  EXPECT_EQ(wadkit::le32(bmp, 30), 0u);
  EXPECT_EQ(wadkit::le32(bmp, 34), 8u);
  EXPECT_EQ(wadkit::le32(bmp, 46), 256u);
  // Colours are stored as blue, green, red and a zero byte. The explicit length of 4 keeps the
  // zeros, at which a plain C string would end.
  EXPECT_EQ(bmp.substr(54, 4), std::string("\x30\x20\x10\x00", 4));
  EXPECT_EQ(bmp.substr(54 + 255 * 4, 4), std::string("\x00\x00\xAA\x00", 4));
  EXPECT_EQ(bmp.substr(1078), std::string("\xFD\xFE\xFF\x00\x01\x02\x03\x00", 8));
}

TEST(EncodeBmp8, OddSizesRoundTripAndStbSeesThePaletteColours) {
  test::ScratchDir dir;
  // Widths 24 and 64 need no row padding, while 1 and 5 need three bytes a row.
  for (const auto& [w, h] : {std::pair{24u, 40u}, {1u, 1u}, {5u, 7u}, {64u, 3u}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const PaletteImage img = sample_image(w, h, w + h);
    const std::string path = dir / ("img" + std::to_string(w) + ".bmp");
    save_bmp8(img, path);
    wadkit::expect_same_image(wadkit::decode_bmp8(test::read_text(path)), img);
    EXPECT_EQ(image_size(path), std::make_pair(static_cast<int>(w), static_cast<int>(h)));

    int sw = 0, sh = 0, channels = 0;
    stbi_uc* rgb = stbi_load(path.c_str(), &sw, &sh, &channels, 3);
    ASSERT_NE(rgb, nullptr) << stbi_failure_reason();
    EXPECT_EQ(sw, static_cast<int>(w));
    EXPECT_EQ(sh, static_cast<int>(h));
    for (std::size_t i = 0; i < img.indices.size(); ++i) {
      // Where char is signed, index 200 would read as -56 and point outside the palette without
      // this cast.
      const auto index = static_cast<unsigned char>(img.indices[i]);
      for (std::size_t c = 0; c < 3; ++c)
        ASSERT_EQ(rgb[i * 3 + c], img.palette[index * 3 + c]) << "pixel " << i;
    }
    stbi_image_free(rgb);
  }
}

TEST(EncodeBmp8, RefusesImagesItCannotWrite) {
  PaletteImage short_pixels = sample_image(4, 4, 1);
  short_pixels.indices.resize(15);
  EXPECT_THROW(encode_bmp8(short_pixels), QuarvelError);
  PaletteImage too_wide;
  // 2^31, one more than the signed 32-bit width field of a BMP header can hold.
  too_wide.width = 0x80000000u;
  too_wide.height = 1;
  EXPECT_THROW(encode_bmp8(too_wide), QuarvelError);
}

TEST(ImageSize, FileThatIsNoImageIsAFailure) {
  test::ScratchDir dir;
  const std::string text = dir.write("notes.bmp", "just some text, no picture");
  EXPECT_THROW(image_size(text), QuarvelError);
  const std::string empty = dir.write("empty.bmp", "");
  EXPECT_THROW(image_size(empty), QuarvelError);
  EXPECT_THROW(image_size(dir.file("absent.bmp")), QuarvelError);
}

}  // namespace
}  // namespace quarvel
