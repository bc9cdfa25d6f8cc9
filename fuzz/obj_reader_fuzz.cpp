// Fuzz target: the OBJ reader on arbitrary text.

#include "formats/obj_reader.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quarvel::fuzz::run_input(data, size, ".obj", [](const std::string& in, const std::string& out) {
    quarvel::ObjReader reader(in, out);
  });
}
