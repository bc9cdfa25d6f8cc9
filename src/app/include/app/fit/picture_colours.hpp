#pragma once
// The pixels of a texture picture, as the fitting stage needs them: whether
// it shows one colour only (such a picture looks the same under any texture
// mapping, so its faces need no cut), and its indices and palette, for
// pictures repeated into larger ones.

#include <optional>
#include <string_view>

#include "platform/image.hpp"

namespace quarvel {

// The picture of an uncompressed 8-bit BMP (the pictures written beside the
// model sources), rows from the top; nothing for anything else, a picture
// of other formats or of bytes cut short included.
std::optional<PaletteImage> read_bmp8(std::string_view bmp);

// True when the bytes are such a BMP whose pixels all have one index, or
// indices of palette entries of one colour.
bool one_colour_picture(std::string_view bmp);

}  // namespace quarvel
