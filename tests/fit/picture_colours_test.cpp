/*
 * Checks that one_colour_picture judges an 8-bit bitmap by the colours its pixels show, not by
 * their indices, and answers false for bytes it cannot read as a whole bitmap. Both tests run a
 * table of named byte strings through it; the broken ones are made by changing or cutting an
 * encoded picture.
 */
#include "app/fit/picture_colours.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image.hpp"
#include "support/bmp_fixture.hpp"

namespace quarvel {
namespace {

// Takes one byte of indices per pixel, row after row without padding. With same_colours false,
// entry k is the grey (k, k, k), as bytes 3k to 3k + 2 all divide to k; otherwise every entry is
// the same grey.
std::string picture(std::uint32_t width, std::uint32_t height, const std::string& indices,
                    bool same_colours) {
  PaletteImage image;
  image.width = width;
  image.height = height;
  image.indices = indices;
  for (std::size_t i = 0; i < image.palette.size(); ++i)
    image.palette[i] = same_colours ? 40 : static_cast<std::uint8_t>(i / 3);
  return encode_bmp8(image);
}

TEST(PictureColours, OneIndexOrIndicesOfOneColour) {
  const std::string two(5 * 3, '\x07');
  // Pixel 7 is column 2 of the second row, so one odd pixel inside the picture must be noticed.
  std::string mixed = two;
  mixed[7] = '\x09';
  struct Case {
    const char* name;
    std::string bytes;
    bool one_colour;
  };
  const std::vector<Case> cases{
      {"one index", test::bmp_bytes(5, 3), true},
      {"one pixel", test::bmp_bytes(1, 1), true},
      {"two indices of two colours", picture(5, 3, mixed, false), false},
      {"two indices of one colour", picture(5, 3, mixed, true), true},
      {"stripes", test::striped_bmp(16, 16, 2), false},
      {"stripes of one", test::striped_bmp(16, 16, 1), true},
      // Rows padded to 4 bytes: the padding is no pixel.
      {"padding of another index", picture(5, 3, two, false), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(one_colour_picture(c.bytes), c.one_colour);
  }
}

TEST(PictureColours, AnythingButAWholeEightBitBitmapIsNotOneColour) {
  const std::string whole = test::bmp_bytes(8, 8);
  std::string four_bits = whole;
  // In a BMP header the bit count starts at byte 28, the compression at 30 and the number of
  // colours used at 46.
  four_bits[28] = 4;
  std::string compressed = whole;
  compressed[30] = 1;
  // Two colours in the table, an index past it.
  std::string short_table = picture(2, 1, std::string("\x00\xC8", 2), true);
  short_table[46] = 2;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases{
      {"cut short in the pixels", whole.substr(0, whole.size() - 1)},
      {"cut short in the header", whole.substr(0, 20)},
      {"empty", ""},
      {"not a bitmap", "PNG and more bytes than a header"},
      {"four bits", four_bits},
      {"compressed", compressed},
      {"an index past the colour table", short_table},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(one_colour_picture(c.bytes));
  }
}

}  // namespace
}  // namespace quarvel
