// Fuzz target: the JMF reader on arbitrary bytes.

#include "formats/jmf_reader.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quarvel::fuzz::run_input(data, size, ".jmf", [](const std::string& in, const std::string& out) {
    quarvel::JmfReader reader(in, out);
  });
}
