// Fuzz target: the JMF parser on arbitrary bytes.

#include "formats/parse_level.hpp"
#include "fuzz_support.hpp"
#include "support/seed_textures.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quarvel::fuzz::run_judged([&] {
    quarvel::MemoryTextures textures = quarvel::test::seed_textures();
    quarvel::parse_jmf(quarvel::fuzz::bytes_of(data, size), textures, {"level.jmf"});
  });
}
