// Output files are replaced whole or not at all: a conversion that ends while
// it writes (killed, or failing on a full disk) leaves the files of the
// conversion before as they were, and a failed one nothing else beside them.
// The end is made deterministic by a limit on the size of written files:
// the .smd of the larger level passes it, the texture, .qc and log do not.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bmp_fixture.hpp"
#include "support/e2e.hpp"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// A level of count cubes in a row, every face textured CRATE. Each cube
// gives some 3 KB of .smd text.
std::string cubes_map(int count) {
  std::string map = "{\n\"classname\" \"worldspawn\"\n";
  for (int i = 0; i < count; ++i) {
    const int x0 = 256 * i, x1 = x0 + 128;
    const auto point = [](int x, int y, int z) {
      return "( " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " ) ";
    };
    map += "{\n";
    for (const std::string& plane :
         {point(x0, 64, 64) + point(x1, 64, 64) + point(x1, -64, 64),
          point(x1, -64, -64) + point(x1, 64, -64) + point(x0, 64, -64),
          point(x1, 64, 64) + point(x1, 64, -64) + point(x1, -64, -64),
          point(x0, -64, 64) + point(x0, -64, -64) + point(x0, 64, -64),
          point(x1, 64, 64) + point(x0, 64, 64) + point(x0, 64, -64),
          point(x0, -64, 64) + point(x1, -64, 64) + point(x1, -64, -64)})
      map += plane + "CRATE [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 8 8\n";
    map += "}\n";
  }
  return map + "}\n";
}

constexpr std::uint64_t kLimit = 32 * 1024;

class WholeFiles : public ::testing::Test {
 protected:
  Sandbox box;
  fs::path out = box.path("out");

  void SetUp() override {
    box.write("config.ini", "[AppConfig]\nautocompile = no\n");
    box.write("maps/CRATE.bmp", bmp_bytes(16, 16));
    // The conversion before: one cube.
    box.write("maps/box.map", cubes_map(1));
    ASSERT_EQ(convert().status, 0);
    old_smd = box.read(out / "box.smd");
    old_qc = box.read(out / "box.qc");
    ASSERT_LT(old_smd.size(), kLimit);
    box.write("maps/box.map", cubes_map(40));
  }

  RunResult convert(std::optional<FileSizeLimit> limit = {}) {
    return box.run({box.path("maps/box.map").string(), "-o", out.string()}, {}, Stdin::Closed, 60,
                   limit);
  }

  // The names in out/ that begin with the name of a written file (as the
  // files holding new bytes do), the run's log aside.
  std::vector<std::string> names_in_out() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) {
      const std::string name = entry.path().filename();
      if (name.rfind("box.", 0) == 0 || name.rfind("CRATE.", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string old_smd, old_qc;
};

TEST_F(WholeFiles, AConversionKilledWhileItWritesLeavesThePreviousFiles) {
  const RunResult r = convert(FileSizeLimit{kLimit, true});
  EXPECT_EQ(r.status, 128 + SIGXFSZ) << r.err;
  EXPECT_NE(r.err.find("Writing .smd file"), std::string::npos) << r.err;
  EXPECT_TRUE(box.read(out / "box.smd") == old_smd);
  EXPECT_TRUE(box.read(out / "box.qc") == old_qc);
}

TEST_F(WholeFiles, AFailedWriteLeavesThePreviousFilesAndNothingElse) {
  const RunResult r = convert(FileSizeLimit{kLimit, false});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Error: Could not write " + (out / "box.smd").string() + ": File too large\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(box.read(out / "box.smd") == old_smd);
  EXPECT_TRUE(box.read(out / "box.qc") == old_qc);
  EXPECT_EQ(names_in_out(), (std::vector<std::string>{"CRATE.bmp", "box.qc", "box.smd"}));
}

// Converted again, the files hold the new bytes; another name of an old
// file (a hard link a user made) keeps the old ones.
TEST_F(WholeFiles, ConvertedAgainTheFilesAreReplacedAndTheirOtherNamesKeepTheOldBytes) {
  fs::create_hard_link(out / "box.smd", box.path("kept.smd"));
  const RunResult r = convert();
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string smd = box.read(out / "box.smd");
  EXPECT_GT(smd.size(), kLimit);
  EXPECT_EQ(smd.rfind("version 1\n", 0), 0u);
  EXPECT_EQ(smd.substr(smd.size() - 4), "end\n");
  EXPECT_TRUE(box.read("kept.smd") == old_smd);
  EXPECT_EQ(names_in_out(), (std::vector<std::string>{"CRATE.bmp", "box.qc", "box.smd"}));
}

}  // namespace
}  // namespace quarvel::test
