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

// A level converted again writes over the files of its last conversion;
// when those were longer (here the whole example, then its first brush
// alone, without the masked grate), nothing of them is left.
TEST(MapExample, ConvertingAgainOverLongerFilesLeavesJustTheNewOnes) {
  const fs::path examples = fs::path(kSourceDir) / "examples";
  Sandbox box;
  const std::string whole = box.read(examples / "props.map");
  const std::size_t first_brush_end = whole.find("}\n", whole.find("// brush 0"));
  ASSERT_NE(first_brush_end, std::string::npos);
  const std::string one_brush = whole.substr(0, first_brush_end + 2) + "}\n";

  const auto convert = [&](const Sandbox& in, const std::string& level) {
    in.write("config.ini", "[AppConfig]\nautocompile = no\n");
    in.write("level/props.wad", in.read(examples / "props.wad"));
    in.write("level/props.map", level);
    const RunResult r = in.run({in.path("level/props.map").string(), "-o", in.path("out").string()});
    EXPECT_EQ(r.status, 0) << r.err;
  };
  convert(box, whole);
  const std::string longer_smd = box.read("out/props.smd");
  const std::string longer_qc = box.read("out/props.qc");
  convert(box, one_brush);

  Sandbox fresh;
  convert(fresh, one_brush);
  const std::string smd = fresh.read("out/props.smd");
  const std::string qc = fresh.read("out/props.qc");
  EXPECT_EQ(smd_triangle_count(smd), 12);
  EXPECT_LT(smd.size(), longer_smd.size());
  EXPECT_LT(qc.size(), longer_qc.size());
  EXPECT_TRUE(box.read("out/props.smd") == smd);
  EXPECT_EQ(box.read("out/props.qc"), qc);
}

}  // namespace
}  // namespace quarvel::test
