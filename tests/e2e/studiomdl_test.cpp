// What studiomdl will make of the output, seen from outside: the report of
// the limits a conversion passes; names with white space quoted.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/bmp_fixture.hpp"
#include "support/e2e.hpp"
#include "support/obj_fixtures.hpp"
#include "support/stand_in_compiler.hpp"
#include "test_paths.hpp"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A sandbox converting one sample level into out/, compiling off unless a
// stand-in compiler is set up.
class StudiomdlRun : public ::testing::Test {
 protected:
  Sandbox box;
  fs::path out = box.path("out");

  RunResult convert(const std::string& level, std::vector<std::string> extra = {},
                    const std::string& settings = "[AppConfig]\nautocompile = no\n") {
    box.write("config.ini", settings);
    std::vector<std::string> args{(fs::path(kSamplesDir) / level).string(), "-o", out.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return box.run(args, {}, Stdin::Closed, 300);
  }
};

TEST_F(StudiomdlRun, ReportOfALargeLevelWithoutFitting) {
  const RunResult r = convert("map/msr_orc_for.map");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_of(r.err, "WARNING  : msr_orc_for has 17,673 vertices; studiomdl takes at most "
                            "2,048 per model. Use --fit_studiomdl to split it.\n"),
            1u)
      << r.err;
  EXPECT_EQ(count_of(r.err, "normals; studiomdl takes at most 2,048 per model."), 1u) << r.err;
  EXPECT_EQ(count_of(r.err, "triangles; studiomdl takes at most 20,000 per model."), 1u) << r.err;
  EXPECT_EQ(count_of(r.err, " have texture coordinates outside studiomdl's range [-1, 2]: their "
                            "textures will be drawn squeezed. Use --fit_studiomdl to move and cut them.\n"),
            1u)
      << r.err;
  // The report comes after the files are written, before any compiling.
  EXPECT_LT(r.err.find("Successfully written to"), r.err.find("WARNING"));
  // Warnings also reach the day's log file.
  EXPECT_EQ(count_of(box.read(box.todays_log()), "msr_orc_for has 17,673 vertices"), 1u);
}

TEST_F(StudiomdlRun, NoReportForASmallLevelWithinTheLimits) {
  // Every sample level has texture coordinates the compiler clamps; this
  // crate's stay within its range.
  box.write("in/crate.obj", kCrateObj);
  box.write("in/CRATE1.bmp", bmp_bytes(64, 64));
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  const RunResult r = box.run({box.path("in/crate.obj").string(), "-o", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(out / "crate.smd"));
  EXPECT_EQ(count_of(r.err, "WARNING"), 0u) << r.err;
  EXPECT_FALSE(fs::exists(box.todays_log()));
}

TEST_F(StudiomdlRun, NamesWithWhiteSpaceAreQuotedInTheScript) {
  const fs::path compiler = box.path("tools/studiomdl");
  fs::create_directories(compiler.parent_path());
  write_stand_in_compiler(compiler, StandInEnd::Success);
  box.write("in/big crate.obj", std::string(kCrateObj) + "usemtl {big fence\nf 1/1/1 3/3/1 2/2/1\n");
  box.write("in/CRATE1.bmp", bmp_bytes(16, 16));
  box.write("in/{big fence.bmp", bmp_bytes(16, 16));
  box.write("config.ini", "[AppConfig]\nautocompile = yes\nstudiomdl = " + compiler.string() + "\n");
  const RunResult r = box.run({box.path("in/big crate.obj").string(), "-o", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string qc = box.read(out / "big crate.qc");
  EXPECT_NE(qc.find("$modelname \"big crate.mdl\"\n"), std::string::npos) << qc;
  EXPECT_NE(qc.find("$texrendermode \"{big fence.bmp\" masked\n"), std::string::npos) << qc;
  EXPECT_NE(qc.find("$body studio \"big crate\"\n"), std::string::npos) << qc;
  EXPECT_EQ(box.read(out / "big crate.mdl"), "IDST");
  EXPECT_EQ(count_of(r.err, (out / "big crate").string() + ".mdl compiled successfully!\n"), 1u)
      << r.err;
  EXPECT_EQ(count_of(r.err, "WARNING"), 0u) << r.err;
}

}  // namespace
}  // namespace quarvel::test
