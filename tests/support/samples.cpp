/*
 * Finds the sample levels on disk, turns their names into test names and reads them into levels.
 * The "<folder>/<name>" text from brush_samples links the steps: its folder part later picks the
 * reader in parse_brush_sample.
 */
#include "support/samples.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "formats/parse_level.hpp"

#include "test_paths.hpp"

namespace quarvel::test {

std::filesystem::path samples_dir() { return std::filesystem::path(kSamplesDir); }

// Returns false in both the skipped and the failed case, and neither macro leaves the calling
// test, so the caller must return by itself.
bool samples_present(const std::filesystem::path& needed) {
  std::error_code ec;
  if (std::filesystem::exists(needed, ec)) return true;
  const char* required = std::getenv("QUARVEL_REQUIRE_SAMPLES");
  // A variable that is set but empty counts as not set.
  if (required != nullptr && *required != '\0') {
    ADD_FAILURE() << "sample levels required (QUARVEL_REQUIRE_SAMPLES) but absent: " << needed;
  } else {
    // GTEST_SKIP returns from the function it stands in: this lambda.
    [&] { GTEST_SKIP() << "sample levels absent: " << needed; }();
  }
  return false;
}

// GoogleTest allows no '/', '.' or '-' in these names: "map/a-1.map" becomes "map_a_1_map".
std::string sample_test_name(const std::string& file) {
  std::string name = file;
  for (char& ch : name) {
    const bool alnum =
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (!alnum) ch = '_';
  }
  return name;
}

std::vector<std::string> brush_samples() {
  std::vector<std::string> names;
  for (const char* kind : {"map", "rmf", "jmf"}) {
    std::error_code ec;
    // With the error code, a missing folder gives an empty range instead of an exception, so the
    // other kinds are still listed.
    for (const auto& entry : std::filesystem::directory_iterator(samples_dir() / kind, ec))
      if (entry.path().extension() == std::string(".") + kind)
        names.push_back(std::string(kind) + "/" + entry.path().filename().string());
  }
  // Directory order is unspecified; sorting keeps the order of the tests the same between runs.
  std::sort(names.begin(), names.end());
  return names;
}

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A name that starts with neither "rmf/" nor "jmf/" is read as a .map.
Level parse_brush_sample(const std::string& file, const std::string& bytes,
                         MemoryTextures& textures, bool keep_solids) {
  ParseSettings settings(file);
  settings.map_scene = MapScene::without_faces;
  settings.keep_solids = keep_solids;
  if (file.starts_with("rmf/")) return parse_rmf(bytes, textures, settings);
  if (file.starts_with("jmf/")) return parse_jmf(bytes, textures, settings);
  return parse_map(bytes, textures, settings);
}

}  // namespace quarvel::test
