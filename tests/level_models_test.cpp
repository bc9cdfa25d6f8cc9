/*
 * Checks how a level is split into models and how one model's triangles are copied into a level of
 * their own. The splitting test builds the same boxes as both map and rmf bytes, reads them back
 * and expects equal suffixes, triangle counts and warnings from either reader. The copying test
 * builds its mesh by hand, so that shared corners, normals and texture names can be followed by
 * index.
 */
#include "app/level_models.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/map_reader.hpp"
#include "formats/rmf_reader.hpp"
#include "platform/errors.hpp"
#include "support/box_brushes.hpp"
#include "support/level_fixture.hpp"

namespace quarvel {
namespace {

using test::BoxFormat;
using test::BoxLevel;

// Each byte outside the kept set becomes one underscore, so the two-byte é turns into two and
// \"lamp #1\" gets two for the space and the hash. An empty text stays empty.
TEST(LevelModels, NamePartKeepsLettersDigitsUnderscoreAndHyphen) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"crate", "crate"},         {"Crate-2_b", "Crate-2_b"}, {"lamp #1", "lamp__1"},
      {"a.b/c\\d", "a_b_c_d"},    {"caf\xc3\xa9", "caf__"},    {"", ""},
  };
  for (const auto& [text, part] : cases) EXPECT_EQ(name_part(text), part) << text;
}

// The suffix of each model, and how many triangles it has.
std::vector<std::pair<std::string, std::size_t>> made(const std::vector<LevelModel>& models) {
  std::vector<std::pair<std::string, std::size_t>> out;
  for (const LevelModel& m : models) out.push_back({m.suffix, m.triangles.size()});
  return out;
}

TEST(LevelModels, SplitNamesEveryEntityInFileOrder) {
  // A box gives 12 triangles. The world's model has 24, its own box and the func_group's, and the
  // first func_wall has 24 from its two boxes.
  BoxLevel boxes;
  boxes.world.push_back({{0, 0, 0}, {8, 8, 8}});
  boxes.entities = {
      {"func_wall", {}, {{{10, 0, 0}, {18, 8, 8}}, {{20, 0, 0}, {28, 8, 8}}}},
      {"func_group", {}, {{{30, 0, 0}, {38, 8, 8}}}},  // the world's
      {"func_wall", {{"targetname", "Crate"}}, {{{40, 0, 0}, {48, 8, 8}}}},
      {"func_door", {}, {{{50, 0, 0}, {58, 8, 8}}}},
      {"func_wall", {{"targetname", "crate"}}, {{{60, 0, 0}, {68, 8, 8}}}},  // case aside, the same
      {"trigger_once", {}, {{{70, 0, 0}, {78, 8, 8}, "AAATRIGGER"}}},       // nothing drawn
      {"func_wall", {}, {{{80, 0, 0}, {88, 8, 8}}}},
  };
  // Both readers must lead to the same models in the same order.
  for (const BoxFormat format : {BoxFormat::Map, BoxFormat::Rmf}) {
    SCOPED_TRACE(test::box_suffix(format));
    test::LevelFolder folder;
    folder.add_texture("CRATE", 16, 16);
    const std::string bytes = test::box_level(format, boxes);
    const Level level = format == BoxFormat::Map
                            ? MapReader(bytes, "lib.map", folder.textures()).take_level()
                            : test::read_rmf(folder, bytes).take_level();
    // Made anew for each format, so that the comparison below sees only the warnings of this
    // split.
    std::vector<std::string> warnings;
    const std::vector<LevelModel> models = level_models(level, {true, {}}, warnings);
    // Entities without a targetname are numbered within their class, and named ones use up no
    // number: the last func_wall is _func_wall_2 although two named ones stand before it. The
    // trigger has no triangles and so gets no model. The second \"crate\" clashes with \"Crate\"
    // when case is ignored, so it takes _2 and causes the warning.
    EXPECT_EQ(made(models), (std::vector<std::pair<std::string, std::size_t>>{
                                {"", 24},
                                {"_func_wall_1", 24},
                                {"_Crate", 12},
                                {"_func_door_1", 12},
                                {"_crate_2", 12},
                                {"_func_wall_2", 12}}));
    EXPECT_EQ(warnings, std::vector<std::string>{
                            "Two entities would make the model crate; the later one is crate_2"});
    // The world's triangles in file order: its own brush, then the group's.
    EXPECT_EQ(models[0].triangles.front(), 0u);

    // Default options do not split: a single model stands for the whole level.
    const std::vector<LevelModel> whole = level_models(level, {}, warnings);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_TRUE(whole[0].whole);
  }
}

TEST(LevelModels, ModelLevelKeepsItsOwnCornersNormalsAndMaskedTextures) {
  Level whole;
  MeshStore& level = whole.mesh;
  const MeshIndex n = level.add_normal({0, 0, 1});
  const MeshIndex m = level.add_normal({1, 0, 0});
  // Corners a, b and c share normal n, while d has m. The second and third triangles both use c
  // and d, which lets the test see whether sharing survives the copy.
  const MeshIndex a = level.add_corner({0, 0, 0}, {0, 0, 0}, n);
  const MeshIndex b = level.add_corner({1, 0, 0}, {1, 0, 0}, n);
  const MeshIndex c = level.add_corner({0, 1, 0}, {0, 1, 0}, n);
  const MeshIndex d = level.add_corner({5, 5, 5}, {0, 0, 0}, m);
  level.add_triangle(a, b, c, level.texture_index("{fence"));
  level.add_triangle(a, c, d, level.texture_index("CRATE"));
  level.add_triangle(b, c, d, level.texture_index("{grate"));
  // The mesh is built by hand without a reader, so the tally has to be filled in here.
  whole.tally.masked_textures = {"{fence", "{grate"};
  whole.texture_sizes["CRATE"] = {16, 16};

  // The triangles are asked for out of order, and the model keeps the order given: triangle 2 with
  // {grate comes first, then triangle 1 with CRATE. Together they use b, c, d and a, hence four
  // corners and two normals. {fence belongs only to triangle 0, so it drops out of both the
  // texture names and the masked list.
  const Level model = model_level(whole, {2, 1});
  const MeshStore& part = model.mesh;
  ASSERT_EQ(part.allfaces.size(), 2u);
  EXPECT_EQ(part.allpolypoints.size(), 4u);
  EXPECT_EQ(part.normals.size(), 2u);
  EXPECT_EQ(part.texture_names, (std::vector<std::string>{"{grate", "CRATE"}));
  EXPECT_EQ(model.tally.masked_textures, std::vector<std::string>{"{grate"});
  EXPECT_EQ(part.corner(part.allfaces[0], 0).v, Vector3D(1, 0, 0));
  EXPECT_EQ(part.corner(part.allfaces[1], 2).v, Vector3D(5, 5, 5));
  // The corners shared by the two triangles stay shared.
  EXPECT_EQ(part.allfaces[0].corners[1], part.allfaces[1].corners[1]);
  EXPECT_EQ(model.texture_sizes.at("CRATE"), (std::pair<int, int>{16, 16}));
}

}  // namespace
}  // namespace quarvel
