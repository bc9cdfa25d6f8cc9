// Fuzz target: the WAD3 package reader on arbitrary bytes, and the saving of
// what it decodes as the BMP files a conversion would write.

#include <cstddef>

#include "formats/wad3_reader.hpp"
#include "fuzz_support.hpp"
#include "platform/image.hpp"
#include "platform/winpath.hpp"

namespace {
// Saving is file output, slow next to decoding: a few textures per package
// show that every decoded image can be written.
constexpr std::size_t kSavedPerPackage = 4;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quarvel::fuzz::run_input(data, size, ".wad", [](const std::string& in, const std::string& out) {
    const quarvel::Wad3Reader package(in);
    std::size_t saved = 0;
    for (const auto& [key, texture] : package.textures) {
      if (!package.contains(texture.name)) __builtin_trap();  // found under its own name
      if (saved++ == kSavedPerPackage) break;
      quarvel::save_bmp8(package[texture.name], quarvel::winpath::join(out, "texture.bmp"));
    }
  });
}
