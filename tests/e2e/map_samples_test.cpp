// Real .map levels converted by the executable: status, triangle count and
// the exact bytes of the written .smd and .qc files (by SHA-256), or the
// failure text, as listed beside the samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/e2e.hpp"
#include "support/expected.hpp"
#include "support/sha256.hpp"
#include "test_paths.hpp"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

fs::path samples() { return fs::path(kSamplesDir); }

// Every .map file of the samples, by name.
std::vector<std::string> sample_maps() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(samples() / "map", ec))
    if (entry.path().extension() == ".map") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The failure's own text in a listed last error line
// "<report>: <kind>: <text>".
std::string failure_text(const std::string& last) {
  const auto kind = last.find(": ");
  const auto text = kind == std::string::npos ? kind : last.find(": ", kind + 2);
  return text == std::string::npos ? last : last.substr(text + 2);
}

struct Conversion {
  RunResult run;
  std::string smd;
  std::string qc;
};

// Converts one sample level with compiling switched off, into a fresh
// absolute output folder.
Conversion convert(const Sandbox& box, const fs::path& level) {
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  const fs::path out = box.path("out");
  Conversion c;
  c.run = box.run({level.string(), "-o", out.string()});
  const std::string base = level.stem().string();
  c.smd = box.read(out / (base + ".smd"));
  c.qc = box.read(out / (base + ".qc"));
  return c;
}

class MapSample : public ::testing::TestWithParam<std::string> {};

TEST_P(MapSample, ConvertsAsListed) {
  const std::string file = "map/" + GetParam();
  const auto expected =
      find_expected(load_sample_expectations(samples() / "expected.json"), file);
  ASSERT_TRUE(expected) << file << " is not listed";

  Sandbox box;
  const Conversion c = convert(box, samples() / file);
  ASSERT_FALSE(c.run.timed_out);
  EXPECT_EQ(c.run.status, expected->status) << c.run.err;
  if (expected->status == 0) {
    EXPECT_EQ(smd_triangle_count(c.smd), expected->triangles.value_or(-1));
    // Levels read since the list was made have no listed bytes.
    if (!expected->smd_sha256) return;
    EXPECT_EQ(sha256_hex(c.smd), expected->smd_sha256.value_or(""));
    EXPECT_EQ(sha256_hex(c.qc), expected->qc_sha256.value_or(""));
  } else {
    EXPECT_NE(c.run.err.find(failure_text(expected->last)), std::string::npos)
        << "expected: " << failure_text(expected->last) << "\nerror stream:\n" << c.run.err;
    EXPECT_TRUE(c.smd.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, MapSample, ::testing::ValuesIn(sample_maps()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = fs::path(param.param).stem().string();
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MapSample);

// The same level saved by the editor as .map and as .jmf gives the same mesh
// size.
TEST(MapSamples, SameTriangleCountAsTheLevelsJmfCopy) {
  const fs::path map = samples() / "map" / "hlusdk_zoo_npcs.map";
  const fs::path jmf = samples() / "jmf" / "hlusdk_zoo_npcs.jmf";
  if (!fs::exists(map) || !fs::exists(jmf)) GTEST_SKIP() << "sample levels not found";
  Sandbox map_box;
  Sandbox jmf_box;
  const Conversion from_map = convert(map_box, map);
  const Conversion from_jmf = convert(jmf_box, jmf);
  ASSERT_EQ(from_map.run.status, 0) << from_map.run.err;
  ASSERT_EQ(from_jmf.run.status, 0) << from_jmf.run.err;
  EXPECT_EQ(smd_triangle_count(from_map.smd), 4825);
  EXPECT_EQ(smd_triangle_count(from_jmf.smd), smd_triangle_count(from_map.smd));
}

TEST(MapSamples, ArePresent) {
  if (!fs::exists(samples() / "map")) GTEST_SKIP() << "sample levels not found";
  EXPECT_FALSE(sample_maps().empty());
}

}  // namespace
}  // namespace quarvel::test
