// Fuzz target: the WAD3 package parser on arbitrary bytes, and the encoding
// of what it decodes as the BMP files a conversion would write.

#include <cstddef>

#include "formats/parse_level.hpp"
#include "fuzz_support.hpp"
#include "platform/image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quarvel::fuzz::run_judged([&] {
    const auto package = quarvel::parse_wad3(quarvel::fuzz::bytes_of(data, size), {"textures.wad"});
    for (const auto& [key, texture] : package->textures) {
      if (!package->contains(texture.name)) __builtin_trap();  // found under its own name
      quarvel::encode_bmp8((*package)[texture.name]);
    }
  });
}
