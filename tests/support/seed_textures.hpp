#pragma once
// The textures levels are parsed with by fuzz targets and benchmarks: the
// names the fuzz seeds use at their own sizes, every other name that can be
// a file name at 64 x 64.

#include "formats/memory_textures.hpp"

namespace quarvel::test {

inline MemoryTextures seed_textures() {
  MemoryTextures textures = MemoryTextures::all_at(64, 64);
  textures.add("CRATE", 64, 32);
  textures.add("{FENCE", 16, 16);
  textures.add("METAL", 32, 32, TextureSource::Extracted);
  textures.add("{GRATE", 16, 16, TextureSource::Extracted);
  return textures;
}

}  // namespace quarvel::test
