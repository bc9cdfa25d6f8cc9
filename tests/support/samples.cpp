/*
 * Locates the sample levels and settles what a test does without them: GoogleTest records a
 * failure or a skip, and false tells the caller to return by itself.
 */
#include "support/samples.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "test_paths.hpp"

namespace quarvel::test {

std::filesystem::path samples_dir() { return std::filesystem::path(kSamplesDir); }

bool samples_present(const std::filesystem::path& needed) {
  std::error_code ec;
  if (std::filesystem::exists(needed, ec)) return true;
  const char* required = std::getenv("QUARVEL_REQUIRE_SAMPLES");
  // A variable set to empty text counts as unset.
  if (required != nullptr && *required != '\0') {
    ADD_FAILURE() << "sample levels required (QUARVEL_REQUIRE_SAMPLES) but absent: " << needed;
  } else {
    // GTEST_SKIP returns from the function it stands in: this lambda.
    [&] { GTEST_SKIP() << "sample levels absent: " << needed; }();
  }
  return false;
}

std::string sample_test_name(const std::string& file) {
  std::string name = file;
  for (char& ch : name) {
    // "a-1.map" and "a_1.map" both become "a_1_map", so such a pair would clash.
    const bool alnum =
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (!alnum) ch = '_';
  }
  return name;
}

}  // namespace quarvel::test
