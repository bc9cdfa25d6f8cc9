// The bundled example level converts with its own package.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/e2e.hpp"
#include "support/expected.hpp"
#include "test_paths.hpp"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

TEST(MapExample, PropsConvertWithTexturesFromTheirPackage) {
  const fs::path level = fs::path(kSourceDir) / "examples" / "props.map";
  ASSERT_TRUE(fs::exists(level));
  Sandbox box;
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  const RunResult r = box.run({level.string(), "-o", box.path("out").string()});
  ASSERT_EQ(r.status, 0) << r.err;

  // A box 12, a wedge 6 (its NULL bottom left out), a pyramid 6, a column
  // of sixteen sides 60 and a grate 12.
  const std::string smd = box.read("out/props.smd");
  EXPECT_EQ(smd_triangle_count(smd), 96);
  EXPECT_EQ(smd.find("NULL"), std::string::npos);
  for (const char* texture : {"CRATE1", "CRATE1TOP", "PLANKS", "STONE", "{GRATE"})
    EXPECT_TRUE(box.exists(fs::path("out") / (std::string(texture) + ".bmp"))) << texture;
  EXPECT_NE(box.read("out/props.qc").find("$texrendermode {GRATE.bmp masked"), std::string::npos);
}

}  // namespace
}  // namespace quarvel::test
