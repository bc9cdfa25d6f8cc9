// Fuzz target: the WAD3 package parser on arbitrary bytes, each texture it
// lists looked up and decoded, and the encoding of what it decodes as the
// BMP files a conversion would write.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "formats/parse_level.hpp"
#include "fuzz_support.hpp"
#include "platform/image.hpp"
#include "platform/text.hpp"

namespace {

// Lumps may overlap, so the pictures of one input can add up to many times
// its size: past this many pixels the target only checks that the rest are
// found. A lookup reads one picture; a conversion looks up only the
// textures its level names.
constexpr std::uint64_t kDecodedPixels = std::uint64_t{16} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<quarvel::Wad3Reader> package;
  quarvel::fuzz::run_judged(
      [&] { package = quarvel::parse_wad3(quarvel::fuzz::bytes_of(data, size), {"textures.wad"}); });
  if (!package) return 0;
  std::unordered_set<std::string> looked_up;
  std::uint64_t decoded = 0;
  for (const quarvel::LumpHeader& lump : package->lumps) {
    if (!package->contains(lump.name)) __builtin_trap();  // found under its own name
    if (!looked_up.insert(quarvel::text::lower_ascii(lump.name)).second || decoded > kDecodedPixels) continue;
    decoded += std::min<std::uint64_t>(std::uint64_t{lump.width} * lump.height, size);
    // Each lookup is judged on its own: a damaged lump fails its own lookup.
    quarvel::fuzz::run_judged([&] {
      const quarvel::PaletteImage image = (*package)[lump.name];
      if (image.indices.size() != std::size_t{image.width} * image.height) __builtin_trap();
      quarvel::encode_bmp8(image);
    });
  }
  if (looked_up.size() != package->texture_count()) __builtin_trap();
  return 0;
}
