// The models a level makes, seen from outside: an ORIGIN brush setting a
// model's origin, a prop library split into a model per brush entity with a
// placement file that puts them back, and --only choosing one entity,
// visibility group or TrenchBroom layer. Small levels of each brush format
// are written by the tests; a stand-in compiler reports the positions it
// works with after subtracting $origin.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/bmp_fixture.hpp"
#include "support/box_brushes.hpp"
#include "support/e2e.hpp"
#include "support/stand_in_compiler.hpp"

namespace quarvel {
namespace {

namespace fs = std::filesystem;
using test::BoxBrush;
using test::BoxEntity;
using test::BoxFormat;
using test::BoxLevel;

// The tests that loop over this run the same level through every brush format, so an expected
// value in them has to hold for all three.
constexpr BoxFormat kFormats[] = {BoxFormat::Map, BoxFormat::Rmf, BoxFormat::Jmf};

using Box = std::array<double, 6>;  // low x y z, high x y z

// Gives back the first line that starts with $origin, without its line break. When there is none
// the result is empty, so a comparison with an expected line fails and shows the gap.
std::string origin_line(const std::string& qc) {
  std::istringstream lines(qc);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("$origin")) return line;
  return {};
}

// The bounds of "x y z" lines, each moved by shift.
Box bounds_of(const std::string& positions, const std::array<double, 3>& shift = {0, 0, 0}) {
  // The box starts inside out, so the first point sets both its low and its high corner. If no
  // position can be read it stays inside out and equals none of the expected bounds, which makes
  // an empty or absent result fail.
  Box b{1e30, 1e30, 1e30, -1e30, -1e30, -1e30};
  std::istringstream in(positions);
  // Numbers are taken three at a time, whatever the line breaks. Reading stops at the end of the
  // text or at the first thing that is not a number, and an incomplete last triple is dropped.
  for (double p[3]; in >> p[0] >> p[1] >> p[2];)
    for (int i = 0; i < 3; ++i) {
      b[i] = std::min(b[i], p[i] + shift[i]);
      b[3 + i] = std::max(b[3 + i], p[i] + shift[i]);
    }
  return b;
}

// A sandbox with the level in maps/, its texture beside it and the stand-in
// compiler, converted into maps/out/ and compiled.
struct LevelRun {
  // The folder in out ends with a slash because read and exists put the file name straight behind
  // it. It must agree with the "-o out" given to the run, which is resolved against the level's
  // own folder, maps/.
  test::Sandbox box;
  test::RunResult result;
  std::string out = "maps/out/";

  // The whole run happens in the constructor: compiler, settings, level and texture must all be in
  // place before box.run. The constructor asserts nothing, so each test checks result.status
  // itself before it trusts the output files. args is taken by value because the common arguments
  // are inserted into it.
  LevelRun(BoxFormat format, const BoxLevel& level, std::vector<std::string> args) {
    fs::create_directories(box.path("tools"));
    test::write_stand_in_compiler(box.path("tools/studiomdl"), test::StandInEnd::Positions);
    box.write("config.ini", "[AppConfig]\nautocompile = yes\nstudiomdl = " +
                                box.path("tools/studiomdl").string() + "\n");
    const std::string level_path = std::string("maps/lib") + test::box_suffix(format);
    box.write(level_path, test::box_level(format, level));
    box.write("maps/CRATE.bmp", test::bmp_bytes(16, 16));
    // The level and the common options go first and the case's own options follow. With --no_pause
    // the run does not end in the prompt.
    args.insert(args.begin(), {level_path, "-o", "out", "--no_pause"});
    result = box.run(args);
  }
  std::string read(const std::string& name) const { return box.read(out + name); }
  bool exists(const std::string& name) const { return box.exists(out + name); }
};

// ---- ORIGIN brushes ---------------------------------------------------------

// A crate from (1000, 0, 0) to (1064, 64, 64) with an ORIGIN brush at its
// centre, (1032, 32, 32), in the world.
BoxLevel origin_crate(std::vector<BoxBrush> origins = {{{1024, 24, 24}, {1040, 40, 40}, "ORIGIN"}}) {
  BoxLevel level;
  level.world.push_back({{1000, 0, 0}, {1064, 64, 64}});
  // The ORIGIN brushes follow the crate in the order given, which the case with two of them relies
  // on: the first is the one expected to count.
  level.world.insert(level.world.end(), origins.begin(), origins.end());
  return level;
}

TEST(LevelModelsRun, OriginBrushSetsTheOrigin) {
  // line is the whole $origin line expected in the .qc, and seen is the crate's bounds less that
  // origin. The two must be changed together.
  struct Case {
    const char* name;
    BoxLevel level;
    std::vector<std::string> args;
    std::string line;
    Box seen;  // the positions the compiler works with
    bool warned;
  };
  // For the plain case the crate's x range 1000 to 1064 less 1032 gives -32 to 32. The brush from
  // 1000 to 1008 has its centre at 1004, which gives -4 to 60. With --offset 1 2 -3 the origin is
  // (1032+1, 32+2, 32-3) = (1033, 34, 29), so x runs from -33 to 31, y from -34 to 30 and z from
  // -29 to 35.
  const std::vector<Case> cases{
      {"centred ORIGIN brush", origin_crate(), {}, "$origin 1032.0 32.0 32.0 270.0",
       {-32, -32, -32, 32, 32, 32}, false},
      {"any letter case, away from the centre",
       origin_crate({{{1000, 0, 0}, {1008, 8, 8}, "origin"}}), {}, "$origin 1004.0 4.0 4.0 270.0",
       {-4, -4, -4, 60, 60, 60}, false},
      {"with --offset", origin_crate(), {"--offset", "1", "2", "-3"},
       "$origin 1033.0 34.0 29.0 270.0", {-33, -34, -29, 31, 30, 35}, false},
      {"wins over --origin bottom", origin_crate(), {"--origin", "bottom"},
       "$origin 1032.0 32.0 32.0 270.0", {-32, -32, -32, 32, 32, 32}, false},
      {"the first of two counts",
       origin_crate({{{1024, 24, 24}, {1040, 40, 40}, "ORIGIN"}, {{0, 0, 0}, {8, 8, 8}, "ORIGIN"}}),
       {}, "$origin 1032.0 32.0 32.0 270.0", {-32, -32, -32, 32, 32, 32}, true},
      {"fit mode", origin_crate(), {"-f"}, "$origin 1032.0 32.0 32.0 270.0",
       {-32, -32, -32, 32, 32, 32}, false},
  };
  for (const BoxFormat format : kFormats)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << test::box_suffix(format) << ": " << c.name);
      const LevelRun run(format, c.level, c.args);
      // A failed ASSERT leaves the whole test function, so the cases after it are not run. The
      // files read below exist only if the conversion went through.
      ASSERT_EQ(run.result.status, 0) << run.result.err;
      EXPECT_EQ(origin_line(run.read("lib.qc")), c.line);
      EXPECT_EQ(bounds_of(run.read("lib.positions")), c.seen);
      // Comparing the search result with warned checks both ways: the warning has to appear for
      // two ORIGIN brushes and has to be absent in every other case.
      EXPECT_EQ(run.result.err.find("WARNING  : The model lib has 2 ORIGIN brushes; the first one "
                                    "sets its origin") != std::string::npos,
                c.warned)
          << run.result.err;
      // Cuts the three coordinates out of the expected line: "$origin " is 8 characters and "
      // 270.0" is 6, 14 together. "$origin 1032.0 32.0 32.0 270.0" becomes "1032.0 32.0 32.0".
      EXPECT_NE(run.result.err.find("models: lib at " + c.line.substr(8, c.line.size() - 14)),
                std::string::npos)
          << run.result.err;
    }
}

// Without --split_entities an entity's ORIGIN brush has no say in the level's single model. The
// origin stays at zero, written here as plain 0 and not 0.0, and the console has no "models:"
// summary.
TEST(LevelModelsRun, OriginBrushOfAnEntityLeavesTheWholeLevelAlone) {
  BoxLevel level;
  level.world.push_back({{0, 0, 0}, {64, 64, 64}});
  level.entities.push_back(
      {"func_door_rotating", {}, {{{100, 0, 0}, {164, 64, 64}}, {{96, 0, 0}, {100, 4, 64}, "ORIGIN"}}});
  for (const BoxFormat format : kFormats) {
    SCOPED_TRACE(test::box_suffix(format));
    const LevelRun run(format, level, {});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(origin_line(run.read("lib.qc")), "$origin 0 0 0 270.0");
    EXPECT_EQ(run.result.err.find("models:"), std::string::npos) << run.result.err;
  }
}

// ---- A prop library ---------------------------------------------------------

struct Prop {
  // The bounds leave out ORIGIN brushes and are in level coordinates, before any origin is
  // subtracted.
  std::string model;  // the model it makes
  Box bounds;         // of its drawn brushes in the level
};

// World brushes (a floor, and a func_group that belongs to the world) and
// five brush entities: two without a targetname, two with the same one, one
// whose targetname needs changing for a file name, and one with an ORIGIN
// brush.
BoxLevel prop_library() {
  // Other tests change entities by index, [1] being the first func_wall without a targetname and
  // [4] the lamp, so a new entity belongs at the end. An added brush entity also needs its entry
  // in kProps.
  BoxLevel level;
  level.world.push_back({{-64, -64, -16}, {64, 64, 0}});
  level.entities.push_back({"func_wall", {{"targetname", "crate"}},
                            {{{1000, 0, 0}, {1064, 64, 64}}, {{1024, 24, 24}, {1040, 40, 40}, "ORIGIN"}}});
  level.entities.push_back({"func_wall", {}, {{{200, 0, 0}, {232, 32, 32}}}});
  level.entities.push_back({"func_group", {}, {{{-100, 0, 0}, {-90, 10, 10}}}});
  level.entities.push_back({"func_illusionary", {{"targetname", "crate"}}, {{{300, 0, 0}, {332, 32, 48}}}});
  level.entities.push_back({"func_wall", {{"targetname", "lamp #1"}}, {{{400, 400, 64}, {416, 416, 128}}}});
  level.entities.push_back({"func_wall", {}, {{{-300, -300, 0}, {-280, -290, 8}}}});
  return level;
}

// The order is that of the placement file: the world's model first, then the brush entities as
// they stand in the level. The func_group widens the world's box to x -100 and z 10. In "lamp #1"
// the space and the # each become an underscore. Entities without a targetname are numbered within
// their class, and the func_wall named crate uses up no number, so the next one is func_wall_1.
const std::vector<Prop> kProps{
    {"lib", {-100, -64, -16, 64, 64, 10}},
    {"lib_crate", {1000, 0, 0, 1064, 64, 64}},
    {"lib_func_wall_1", {200, 0, 0, 232, 32, 32}},
    {"lib_crate_2", {300, 0, 0, 332, 32, 48}},
    {"lib_lamp__1", {400, 400, 64, 416, 416, 128}},
    {"lib_func_wall_2", {-300, -300, 0, -280, -290, 8}},
};

// The placement file's entities: model path -> origin.
std::vector<std::pair<std::string, std::array<double, 3>>> placements(const std::string& text) {
  // A "model" line opens a new entry and the "origin" line after it fills that entry in. An origin
  // seen before any model is skipped, and a model without an origin keeps 0 0 0.
  std::vector<std::pair<std::string, std::array<double, 3>>> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The key, the space and the opening quote take 9 characters and the closing quote one more,
    // hence size - 10 for the path.
    if (line.starts_with("\"model\" \"")) out.push_back({line.substr(9, line.size() - 10), {}});
    if (line.starts_with("\"origin\" \"") && !out.empty()) {
      std::istringstream numbers(line.substr(10));
      // The third number ends at the closing quote, so the quote need not be cut off.
      numbers >> out.back().second[0] >> out.back().second[1] >> out.back().second[2];
    }
  }
  return out;
}

TEST(LevelModelsRun, SplitEntitiesWritesAModelPerEntityAndTheirPlacement) {
  for (const BoxFormat format : kFormats)
    for (const std::vector<std::string>& origin :
         {std::vector<std::string>{}, {"--origin", "center"}, {"--origin", "bottom", "-f"}}) {
      // The number of extra arguments, 0, 2 or 3, tells the three origin settings apart in a
      // failure message.
      SCOPED_TRACE(testing::Message() << test::box_suffix(format) << " " << origin.size());
      std::vector<std::string> args{"--split_entities"};
      args.insert(args.end(), origin.begin(), origin.end());
      const LevelRun run(format, prop_library(), args);
      ASSERT_EQ(run.result.status, 0) << run.result.err;
      EXPECT_NE(run.result.err.find("WARNING  : Two entities would make the model crate; the "
                                    "later one is crate_2"),
                std::string::npos)
          << run.result.err;

      const auto placed = placements(run.read("lib_placement.map"));
      // The sizes must agree before the loop below indexes placed by the positions in kProps.
      ASSERT_EQ(placed.size(), kProps.size()) << run.read("lib_placement.map");
      const std::string text = run.read("lib_placement.map");
      std::size_t classes = 0;
      // Moving on by one character after each match keeps the search from finding the same entity
      // again.
      for (std::size_t at = 0; (at = text.find("\"classname\" \"cycler_sprite\"\n", at)) !=
                               std::string::npos;
           ++at)
        ++classes;
      EXPECT_EQ(classes, kProps.size()) << text;
      // The sum of compiled positions and placement origin must not depend on the --origin
      // setting, so one set of bounds serves all three. For lib_crate, x from -32 to 32 moved by
      // 1032 is 1000 to 1064 again.
      for (std::size_t i = 0; i < kProps.size(); ++i) {
        const Prop& prop = kProps[i];
        SCOPED_TRACE(prop.model);
        EXPECT_TRUE(run.exists(prop.model + ".qc"));
        EXPECT_TRUE(run.exists(prop.model + ".mdl")) << "compiled";
        EXPECT_EQ(placed[i].first, "models/" + prop.model + ".mdl");
        // The model's positions as the compiler has them, put back at the
        // placement's origin, are where its brushes were.
        EXPECT_EQ(bounds_of(run.read(prop.model + ".positions"), placed[i].second), prop.bounds);
        EXPECT_NE(run.result.err.find(prop.model + " at "), std::string::npos);
      }
      // The crate's ORIGIN brush wins over any setting.
      EXPECT_EQ(placed[1].second, (std::array<double, 3>{1032, 32, 32}));
    }
}

TEST(LevelModelsRun, PlacementClassFromTheSettings) {
  test::Sandbox box;
  box.write("config.ini", "[AppConfig]\nautocompile = no\nplacement class = env_sprite\n"
                          "split entities = yes\n");
  box.write("maps/lib.map", test::box_level(BoxFormat::Map, prop_library()));
  box.write("maps/CRATE.bmp", test::bmp_bytes(16, 16));
  const test::RunResult r = box.run({"maps/lib.map", "-o", "out", "--no_pause"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = box.read("maps/out/lib_placement.map");
  // Fixes the exact text of the first entity, key order included, and shows that the second
  // carries the configured class too.
  EXPECT_TRUE(text.starts_with("{\n\"classname\" \"env_sprite\"\n\"model\" \"models/lib.mdl\"\n"
                              "\"origin\" \"0 0 0\"\n}\n{\n\"classname\" \"env_sprite\"\n"))
      << text;
}

TEST(LevelModelsRun, AModelThatWouldOverwriteAnEarlierInputsFiles) {
  test::Sandbox box;
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  // The first input's own model is called lib_crate, which is also the name the second input's
  // crate entity gets when lib.map is split. The order of the two inputs decides which one fails.
  BoxLevel crate;
  crate.world.push_back({{0, 0, 0}, {8, 8, 8}});
  box.write("maps/lib_crate.map", test::box_level(BoxFormat::Map, crate));
  box.write("maps/lib.map", test::box_level(BoxFormat::Map, prop_library()));
  box.write("maps/CRATE.bmp", test::bmp_bytes(16, 16));
  const test::RunResult r = box.run(
      {"maps/lib_crate.map", "maps/lib.map", "--split_entities", "-o", "out", "--no_pause"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("maps/lib.map would overwrite lib_crate.smd and lib_crate.qc, which "
                       "maps/lib_crate.map wrote in this run"),
            std::string::npos)
      << r.err;
  // Nothing of the later input is written, the earlier one's files stay.
  EXPECT_FALSE(box.exists("maps/out/lib.smd"));
  EXPECT_FALSE(box.exists("maps/out/lib_placement.map"));
  EXPECT_NE(box.read("maps/out/lib_crate.qc").find("$modelname lib_crate.mdl"), std::string::npos);
}

// ---- --only -----------------------------------------------------------------

TEST(LevelModelsRun, OnlyConvertsOneEntityGroupOrLayer) {
  struct Case {
    const char* name;
    BoxFormat format;
    BoxLevel level;
    std::string only;
    Box bounds;
  };
  // Shelf has id 3 and holds a world brush and the lamp. Together they span (0, 400, 0) to (416,
  // 510, 128). The func_wall put into group 4 lies at y 0 to 32, so taking it in by mistake would
  // pull the low y down to 0.
  BoxLevel visgroups = prop_library();
  visgroups.visgroups = {{"Shelf", 3, true}, {"Lights", 4, false}};
  visgroups.world.push_back({{0, 500, 0}, {10, 510, 10}, "CRATE", 3});
  visgroups.entities[4].visgroup = 3;  // the lamp
  visgroups.entities[1].visgroup = 4;

  // The layer is chosen by its _tb_name, while its members refer to it by _tb_id, here 7. Its own
  // brush, the lamp and the nested group must all be found: the lamp gives the low y of 400 and
  // the group the high y of 708.
  BoxLevel layers = prop_library();
  layers.entities.push_back({"func_group",
                             {{"_tb_type", "_tb_layer"}, {"_tb_name", "Props"}, {"_tb_id", "7"}},
                             {{{0, 600, 0}, {8, 608, 8}}}});
  layers.entities[4].keys.push_back({"_tb_layer", "7"});  // the lamp
  layers.entities.push_back({"func_group", {{"_tb_type", "_tb_group"}, {"_tb_layer", "7"}},
                             {{{0, 700, 0}, {8, 708, 8}}}});

  // The two crates span x 300 to 1064, and less the ORIGIN brush's 1032 that is -732 to 32. The
  // other choices have no ORIGIN brush, so their bounds stay in level coordinates.
  const std::vector<Case> cases{
      {"targetname, .map", BoxFormat::Map, prop_library(), "lamp #1", {400, 400, 64, 416, 416, 128}},
      {"targetname, .rmf", BoxFormat::Rmf, prop_library(), "lamp #1", {400, 400, 64, 416, 416, 128}},
      {"targetname, .jmf", BoxFormat::Jmf, prop_library(), "lamp #1", {400, 400, 64, 416, 416, 128}},
      // Both, around the ORIGIN brush of the first.
      {"two entities of one targetname", BoxFormat::Map, prop_library(), "crate",
       {300 - 1032, -32, -32, 1064 - 1032, 32, 32}},
      {"RMF visibility group", BoxFormat::Rmf, visgroups, "Shelf", {0, 400, 0, 416, 510, 128}},
      {"TrenchBroom layer", BoxFormat::Map, layers, "Props", {0, 400, 0, 416, 708, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LevelRun run(c.format, c.level, {"--only", c.only});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    // The model keeps the level's name, lib, whatever was chosen with --only.
    EXPECT_EQ(bounds_of(run.read("lib.positions")), c.bounds);
    EXPECT_FALSE(run.exists("lib_placement.map"));
  }
}

TEST(LevelModelsRun, OnlyANameThatIsNotThereListsTheNames) {
  // The two entities named crate are offered as one name, and those without a targetname are not
  // offered at all. The same level is written in both formats, and Shelf is looked for in the .rmf
  // run.
  BoxLevel level = prop_library();
  level.visgroups = {{"Shelf", 3, true}};
  level.entities.push_back({"func_group",
                            {{"_tb_type", "_tb_layer"}, {"_tb_name", "Props"}, {"_tb_id", "7"}},
                            {{{0, 600, 0}, {8, 608, 8}}}});
  const LevelRun map(BoxFormat::Map, level, {"--only", "barrel"});
  EXPECT_EQ(map.result.status, 1);
  EXPECT_NE(map.result.err.find("Nothing in the level is named barrel (--only): it offers crate, "
                                "lamp #1, Props"),
            std::string::npos)
      << map.result.err;
  EXPECT_FALSE(map.exists("lib.qc"));
  const LevelRun rmf(BoxFormat::Rmf, level, {"--only", "barrel"});
  EXPECT_EQ(rmf.result.status, 1);
  EXPECT_NE(rmf.result.err.find("it offers crate, lamp #1, Props, Shelf"), std::string::npos)
      << rmf.result.err;

  BoxLevel many;
  many.world.push_back({{0, 0, 0}, {8, 8, 8}});
  // Of the 25 names p0 to p24 the message shows 20 and counts the other 5. They come in the
  // level's order: sorted as plain strings, the twenty would end with p3, p4 instead of p18, p19.
  for (int i = 0; i < 25; ++i)
    many.entities.push_back({"func_wall", {{"targetname", "p" + std::to_string(i)}},
                             {{{16.0 * i, 0, 0}, {16.0 * i + 8, 8, 8}}}});
  const LevelRun lots(BoxFormat::Map, many, {"--only", "barrel"});
  EXPECT_NE(lots.result.err.find("p18, p19 and 5 more"), std::string::npos) << lots.result.err;
}

}  // namespace
}  // namespace quarvel
