#pragma once
// The shared sample levels beside the project (../shared/samples).

#include <filesystem>
#include <string>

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

}  // namespace quarvel::test
