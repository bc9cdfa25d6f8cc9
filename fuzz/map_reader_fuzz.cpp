// Fuzz target: the MAP reader on arbitrary text.

#include "formats/map_reader.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quarvel::fuzz::run_input(data, size, ".map", [](const std::string& in, const std::string& out) {
    quarvel::MapReader reader(in, out);
  });
}
