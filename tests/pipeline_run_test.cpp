/*
 * Runs whole levels through the conversion to model sources, in memory and on disk, and checks the
 * outcome as a whole. run_pipeline gives a PipelineRun that holds the level, the textures and the
 * source texts together; contract_breach reads it and returns an empty text, or a description of
 * what is wrong. The first test expects no breach across levels and choices, the second spoils
 * good runs to show that the checker notices, and the third compares the texts in memory with
 * files written from the same level.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/stages.hpp"
#include "platform/hostfs.hpp"
#include "platform/worker_pool.hpp"
#include "support/bmp_fixture.hpp"
#include "support/box_brushes.hpp"
#include "support/obj_fixtures.hpp"
#include "support/pipeline_run.hpp"
#include "support/scratch_dir.hpp"
#include "support/test_settings.hpp"

namespace quarvel {
namespace {

using test::LevelFormat;
using test::PipelineChoices;
using test::PipelineRun;

// A 64-unit cube whose top repeats its texture ten times across (scale 0.1)
// and a masked side: the fit has to cut, and the script names a masked texture.
constexpr const char* kCubeMap = R"(// cube
{
"classname" "worldspawn"
{
( 32 32 64 ) ( 32 -32 64 ) ( -32 -32 64 ) CRATE [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 0.1 0.1
( 32 -32 0 ) ( 32 32 0 ) ( -32 32 0 ) CRATE [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1
( 32 -32 64 ) ( 32 -32 0 ) ( -32 -32 0 ) {FENCE [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1
( 32 32 64 ) ( 32 32 0 ) ( 32 -32 0 ) CRATE [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1
( -32 32 64 ) ( -32 32 0 ) ( 32 32 0 ) CRATE [ -1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1
( -32 -32 64 ) ( -32 -32 0 ) ( -32 32 0 ) NULL [ 0 -1 0 0 ] [ 0 0 -1 0 ] 0 1 1
}
}
)";

TEST(PipelineRun, SmallLevelsKeepTheContractUnderEveryChoice) {
  struct Case {
    LevelFormat format;
    const char* level;
    PipelineChoices choices;
    std::size_t at_least;  // triangles written
  };
  // Ten is two triangles for each of the five sides not textured NULL. Eleven, asked of the cube
  // where the fit is on, needs at least one more from cutting the top: 64 units at scale 0.1 span
  // 640 texels, ten repeats of a picture 64 wide.
  const std::vector<Case> cases{
      {LevelFormat::Map, kCubeMap, {}, 10},
      {LevelFormat::Map, kCubeMap, {0.0, true, 64, 64}, 11},
      {LevelFormat::Map, kCubeMap, {30.0, true, 13, 49}, 11},
      {LevelFormat::Map, kCubeMap, {180.0, false, 2048, 1}, 10},
      {LevelFormat::Obj, test::kCrateObj, {}, 1},
      {LevelFormat::Obj, test::kCrateObj, {0.0, true, 1, 1}, 1},
  };
  // A brush entity with an ORIGIN brush beside the world's cube, split.
  const std::string split_level =
      std::string(kCubeMap) + "{\n\"classname\" \"func_wall\"\n" +
      test::map_box({100, 0, 0}, {164, 64, 64}, "CRATE") +
      test::map_box({120, 20, 20}, {130, 30, 30}, "ORIGIN") + "}\n";
  for (const bool fit : {false, true}) {
    const PipelineRun run =
        test::run_pipeline(LevelFormat::Map, split_level, {{}, fit, 64, 64, true});
    EXPECT_EQ(test::contract_breach(run), "") << fit;
    std::vector<std::string> names;
    // Pictures repeated for fitting come first.
    for (const SourceText& file : run.sources.files)
      if (!file.name.ends_with(".bmp")) names.push_back(file.name);
    // With the pictures skipped, the world's mesh leads the list; the entity's script carries its
    // class name and a number.
    EXPECT_EQ(names.front(), "level.smd");
    EXPECT_NE(std::find(names.begin(), names.end(), "level_func_wall_1.qc"), names.end());
    // Every triangle goes to one model (cuts only add).
    if (fit)
      EXPECT_GE(run.sources.triangles, run.level.mesh.allfaces.size());
    else
      EXPECT_EQ(run.sources.triangles, run.level.mesh.allfaces.size());
  }
  for (const Case& c : cases) {
    const PipelineRun run = test::run_pipeline(c.format, c.level, c.choices);
    SCOPED_TRACE(run.sources.files.front().name + " of " + std::to_string(c.choices.texture_width) +
                 " x " + std::to_string(c.choices.texture_height) + (c.choices.fit ? ", fit" : ""));
    EXPECT_EQ(test::contract_breach(run), "");
    EXPECT_GE(run.sources.triangles, c.at_least);
    // Strictly more triangles than faces shows that the fit did cut. The obj crate is left out, as
    // its cases ask for one triangle only.
    if (c.choices.fit && c.format == LevelFormat::Map) {
      EXPECT_GT(run.sources.triangles, run.level.mesh.allfaces.size()) << "the top was not cut";
    }
  }
}

TEST(PipelineRun, ContractCatchesEachKindOfBreach) {
  struct Case {
    const char* breach;
    void (*spoil)(PipelineRun&);
    const char* says;
  };
  // The lambdas capture nothing, so they convert to the plain function pointer in spoil. The edits
  // to files rely on their order when no pictures precede them: the mesh text at 0, the script at
  // 1.
  const std::vector<Case> cases{
      {"corner out of range", [](PipelineRun& r) { r.level.mesh.allfaces[0].corners[1] = 1000; },
       "corner out of range"},
      {"normal out of range", [](PipelineRun& r) { r.level.mesh.allpolypoints[0].n = 1000; },
       "has no normal"},
      {"texture out of range", [](PipelineRun& r) { r.level.mesh.allfaces[0].texture = 1000; },
       "texture out of range"},
      {"normal not finite", [](PipelineRun& r) { r.level.mesh.normals[0][0] = std::nan(""); },
       "not finite"},
      {"texture never provided", [](PipelineRun& r) { r.textures.provided.clear(); },
       "never provided"},
      {"number written not finite",
       [](PipelineRun& r) {
         std::string& smd = r.sources.files[0].text;
         // If the mesh held no such number, find would give npos and replace would throw, so the
         // case cannot go on unspoiled.
         smd.replace(smd.find("0.000000"), 8, "nan");
       },
       "not finite"},
      {"mesh cut short",
       [](PipelineRun& r) {
         std::string& smd = r.sources.files[0].text;
         // Cuts from the last "end" onwards, so only the close of the mesh is lost.
         smd.resize(smd.rfind("end"));
       },
       "does not end"},
      {"triangle count", [](PipelineRun& r) { ++r.sources.triangles; }, "triangles, not"},
      {"script names no piece", [](PipelineRun& r) { r.sources.files[1].text += "$body studio2 \"x\"\n"; },
       "each written piece once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.breach);
    // A fresh run for each case, found good before it is spoiled, ties the breach reported
    // afterwards to that one change.
    PipelineRun run = test::run_pipeline(LevelFormat::Map, kCubeMap, {});
    ASSERT_EQ(test::contract_breach(run), "");
    c.spoil(run);
    EXPECT_NE(test::contract_breach(run).find(c.says), std::string::npos)
        << test::contract_breach(run);
  }
}

// The sources held in memory are the files a conversion writes, byte for
// byte, with and without the fit (whose pictures come from the output folder).
TEST(PipelineRun, SourcesInMemoryAreTheFilesWritten) {
  for (const bool fit : {false, true}) {
    SCOPED_TRACE(fit ? "fit" : "plain");
    test::ScratchDir folder;
    // The fit set here must match the one given to run_pipeline below, or the two sides would
    // differ by choice. Declared after folder, the settings are destroyed before it.
    const test::ScopedSettings settings(folder, {},
                                        std::string("[AppConfig]\nautocompile = no\nfit for studiomdl = ") +
                                            (fit ? "yes" : "no") + "\n");
    folder.write("CRATE.bmp", test::pipeline_picture("CRATE", 64, 64));
    folder.write("{FENCE.bmp", test::pipeline_picture("{FENCE", 64, 64));
    const PipelineRun run = test::run_pipeline(LevelFormat::Map, kCubeMap, {std::nullopt, fit, 64, 64});
    WorkerPool pool(2);
    // Starts from the level the run in memory has already read, so both sides convert the same
    // mesh.
    const ModelSources written =
        write_model_sources(run.level, ".map", "level", "level", folder.text(), *config(), pool);
    std::vector<std::string> names;
    for (const SourceText& file : run.sources.files) {
      // Repeated pictures are written too, though not listed with the sources.
      if (!file.name.ends_with(".bmp")) names.push_back(file.name);
      EXPECT_EQ(hostfs::read_file(folder.text(file.name)), file.text) << file.name;
    }
    // Compares the order as well as the names, and fails if either side has a file the other
    // lacks.
    EXPECT_EQ(names, written.files);
    EXPECT_EQ(run.sources.triangles, written.triangles);
  }
}

}  // namespace
}  // namespace quarvel
