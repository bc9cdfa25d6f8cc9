// Fuzz target: the whole conversion of a .jmf level, its first bytes choosing
// the run (pipeline_support.hpp).

#include "pipeline_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quarvel::fuzz::run_pipeline_input(quarvel::test::LevelFormat::Jmf, data, size);
}
