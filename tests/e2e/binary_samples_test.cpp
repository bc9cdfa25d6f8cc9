// Every .rmf and .jmf sample level converted by the real executable: exit
// status, triangle count and the exact bytes of the written .smd and .qc.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e.hpp"
#include "support/expected.hpp"
#include "support/sha256.hpp"
#include "test_paths.hpp"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> binary_samples(const fs::path& samples) {
  std::vector<std::string> files;
  for (const char* folder : {"rmf", "jmf"}) {
    for (const auto& e : fs::directory_iterator(samples / folder)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".rmf" || ext == ".jmf")
        files.push_back(std::string(folder) + "/" + e.path().filename().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(BinarySamples, ConvertAsExpected) {
  const fs::path samples = kSamplesDir;
  if (!fs::exists(samples / "expected.json")) GTEST_SKIP() << "samples folder absent";
  const auto expected = load_expected(samples / "expected.json");

  Sandbox box;
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  const std::vector<std::string> files = binary_samples(samples);
  ASSERT_FALSE(files.empty());
  int round = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const auto want = find_expected(expected, file);
    ASSERT_TRUE(want) << "no expected result";
    const fs::path out = box.path("out" + std::to_string(round++));
    const fs::path stem = fs::path(file).stem();
    const RunResult r = box.run({(samples / file).string(), "-o", out.string()});

    EXPECT_FALSE(r.timed_out);
    ASSERT_EQ(r.status, want->status) << r.err;
    if (want->status != 0) {
      // The old RMF layouts end with a reported failure that names the byte
      // offset where reading stopped, never with a crash.
      EXPECT_NE(r.err.find("Error: "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(", at byte offset "), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(out / (stem.string() + ".smd")));
      continue;
    }
    const std::string smd = box.read(out / (stem.string() + ".smd"));
    const std::string qc = box.read(out / (stem.string() + ".qc"));
    EXPECT_EQ(smd_triangle_count(smd), want->triangles.value_or(-1));
    EXPECT_EQ(sha256_hex(smd), want->smd_sha256.value_or(""));
    EXPECT_EQ(sha256_hex(qc), want->qc_sha256.value_or(""));
  }
}

}  // namespace
}  // namespace quarvel::test
