// Fuzz target: the RMF reader on arbitrary bytes.

#include "formats/rmf_reader.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quarvel::fuzz::run_input(data, size, ".rmf", [](const std::string& in, const std::string& out) {
    quarvel::RmfReader reader(in, out);
  });
}
