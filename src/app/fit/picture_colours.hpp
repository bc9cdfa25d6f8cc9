#pragma once
// Whether a texture picture shows one colour only: such a picture looks the
// same under any texture mapping, so its faces need no cut.

#include <string_view>

namespace quarvel {

// True when the bytes are an uncompressed 8-bit BMP (the pictures written
// beside the model sources) whose pixels all have one index, or indices of
// palette entries of one colour. False for anything else, a picture of
// other formats or of bytes cut short included.
bool one_colour_picture(std::string_view bmp);

}  // namespace quarvel
