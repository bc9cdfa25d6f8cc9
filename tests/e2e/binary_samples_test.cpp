// Every .rmf and .jmf sample level converted by the real executable: exit
// status, triangle count and the exact bytes of the written .smd and .qc
// (where they are listed: not for the RMF versions before 2.2).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e.hpp"
#include "support/expected.hpp"
#include "support/samples.hpp"
#include "support/sha256.hpp"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// Every .rmf and .jmf file of the samples, as "<folder>/<name>"; none when
// the samples are absent (BinarySamples.ArePresent reports that).
std::vector<std::string> binary_samples() {
  std::vector<std::string> files;
  for (const char* folder : {"rmf", "jmf"}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(samples_dir() / folder, ec)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".rmf" || ext == ".jmf")
        files.push_back(std::string(folder) + "/" + e.path().filename().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

class BinarySample : public ::testing::TestWithParam<std::string> {};

TEST_P(BinarySample, ConvertsAsExpected) {
  const std::string& file = GetParam();
  const auto want =
      find_expected(load_sample_expectations(samples_dir() / "expected.json"), file);
  ASSERT_TRUE(want) << file << " has no expected result";

  Sandbox box;
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  const fs::path out = box.path("out");
  const fs::path stem = fs::path(file).stem();
  const RunResult r = box.run({(samples_dir() / file).string(), "-o", out.string()});

  EXPECT_FALSE(r.timed_out);
  ASSERT_EQ(r.status, want->status) << r.err;
  if (want->status != 0) {
    // A failure is reported with the byte offset where reading stopped,
    // never with a crash.
    EXPECT_NE(r.err.find("Error: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(", at byte offset "), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out / (stem.string() + ".smd")));
    return;
  }
  const std::string smd = box.read(out / (stem.string() + ".smd"));
  const std::string qc = box.read(out / (stem.string() + ".qc"));
  EXPECT_EQ(smd_triangle_count(smd), want->triangles.value_or(-1));
  if (!want->smd_sha256) return;  // a level read since the list was made
  EXPECT_EQ(sha256_hex(smd), want->smd_sha256.value_or(""));
  EXPECT_EQ(sha256_hex(qc), want->qc_sha256.value_or(""));
}

INSTANTIATE_TEST_SUITE_P(Samples, BinarySample, ::testing::ValuesIn(binary_samples()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           return sample_test_name(param.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BinarySample);

TEST(BinarySamples, ArePresent) {
  for (const char* folder : {"rmf", "jmf"})
    if (!samples_present(samples_dir() / folder)) return;
  EXPECT_FALSE(binary_samples().empty());
}

// The triangle blocks of a written .smd (four lines each), sorted: the same
// mesh written in another face order gives the same list.
std::vector<std::string> sorted_triangles(const std::string& smd) {
  std::vector<std::string> triangles;
  const std::size_t begin = smd.find("\ntriangles\n");
  const std::size_t end = smd.find("\nend\n", begin);
  if (begin == std::string::npos || end == std::string::npos) return triangles;
  std::size_t pos = begin + 11;
  while (pos < end) {
    std::size_t stop = pos;
    for (int line = 0; line < 4 && stop != std::string::npos; ++line) stop = smd.find('\n', stop + 1);
    if (stop == std::string::npos || stop > end) stop = end;
    triangles.push_back(smd.substr(pos, stop - pos));
    pos = stop + 1;
  }
  std::sort(triangles.begin(), triangles.end());
  return triangles;
}

// Levels saved by the editors before 2.2 store no texture axes; the axes
// the standard projection gives them are those Hammer stored when it saved
// the same levels as 2.2, to the last digit of every texture coordinate.
TEST(BinarySamples, OldRmfVersionsGiveTheMeshOfTheir22Save) {
  const fs::path rmf = samples_dir() / "rmf";
  if (!samples_present(rmf / "sledgeformats_22.rmf")) return;
  Sandbox box;
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  const auto convert = [&](const std::string& stem) {
    const fs::path out = box.path("out-" + stem);
    const RunResult r = box.run({(rmf / (stem + ".rmf")).string(), "-o", out.string()});
    EXPECT_EQ(r.status, 0) << stem << ": " << r.err;
    return box.read(out / (stem + ".smd"));
  };

  EXPECT_EQ(convert("sledgeformats_test-cube-1.6"), convert("sledgeformats_test-cube-2.2"));
  const std::vector<std::string> scene = sorted_triangles(convert("sledgeformats_22"));
  ASSERT_EQ(scene.size(), 36u);
  for (const char* stem : {"sledgeformats_08", "sledgeformats_09", "sledgeformats_14",
                           "sledgeformats_16", "sledgeformats_18"})
    EXPECT_EQ(sorted_triangles(convert(stem)), scene) << stem;
}

}  // namespace
}  // namespace quarvel::test
