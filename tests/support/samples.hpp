#pragma once
// The shared sample levels beside the project (../shared/samples).

#include <filesystem>
#include <string>
#include <vector>

#include "formats/level.hpp"
#include "formats/memory_textures.hpp"

namespace quarvel::test {

// The samples folder as the tests see it (on drive Z: under Wine).
std::filesystem::path samples_dir();

// True when needed, a file or folder of the samples, exists. Otherwise the
// running test is marked skipped, or failed when the environment variable
// QUARVEL_REQUIRE_SAMPLES is set, as the test scripts set it: where the
// samples must be present, a test skipping itself would hide the fault.
//   if (!samples_present(samples_dir() / "wad")) return;
bool samples_present(const std::filesystem::path& needed);

// A parameterised test's name for a sample file: every character that is not
// an ASCII letter or digit becomes '_'.
std::string sample_test_name(const std::string& file);

// Every .map, .rmf and .jmf file of the samples, as "<folder>/<name>",
// sorted.
std::vector<std::string> brush_samples();

// The bytes of a file (none when it cannot be read).
std::string file_bytes(const std::filesystem::path& path);

// A brush sample (as brush_samples names it) read from its bytes, without
// the .map reader's scene; keep_solids keeps the records that leaving out
// hidden faces needs.
Level parse_brush_sample(const std::string& file, const std::string& bytes,
                         MemoryTextures& textures, bool keep_solids);

}  // namespace quarvel::test
