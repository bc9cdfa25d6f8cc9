// The brushes each brush reader notes as it takes them in: where their
// triangles begin, the entity holding them, and the ORIGIN brushes with
// their bounds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/jmf_reader.hpp"
#include "formats/map_reader.hpp"
#include "formats/rmf_reader.hpp"
#include "support/box_brushes.hpp"
#include "support/level_fixture.hpp"

namespace quarvel {
namespace {

using test::BoxFormat;
using test::BoxLevel;

// The box's .map text with the texture of the n-th face (0: top) changed.
std::string with_face(std::string brush, std::size_t n, const std::string& from,
                      const std::string& to) {
  std::size_t at = 0;
  // Each round finds the bracket that closes a face's last plane point and leaves at one past it,
  // so the next round goes on from the following face. After the last round at is the space before
  // the name, hence at + 1 below. The face has to exist: a miss turns npos + 1 into 0 and the edit
  // would land near the start of the text.
  for (std::size_t i = 0; i <= n; ++i) at = brush.find(") " + from + " [", at) + 1;
  return brush.replace(at + 1, from.size(), to);
}

TEST(TakenBrushes, OnlyBrushesOfOriginFacesAlone) {
  struct Case {
    const char* name;
    std::string brush;
    bool origin;
  };
  const std::string origin = test::map_box({8, 16, 24}, {12, 20, 32}, "ORIGIN");
  // One face of another texture is enough to make the brush an ordinary one; faces 0 and 5 check
  // both ends of the face list.
  const std::vector<Case> cases{
      {"all six ORIGIN", origin, true},
      {"any letter case", with_face(origin, 2, "ORIGIN", "Origin"), true},
      {"the first face drawn", with_face(origin, 0, "ORIGIN", "CRATE"), false},
      {"the last face drawn", with_face(origin, 5, "ORIGIN", "CRATE"), false},
      {"a face of another tool", with_face(origin, 3, "ORIGIN", "CLIP"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LevelFolder folder;
    folder.add_texture("CRATE", 16, 16);
    const std::string text = "{\n\"classname\" \"worldspawn\"\n" +
                             test::map_box({0, 0, 0}, {64, 64, 64}, "CRATE") + c.brush + "}\n";
    const Level level = MapReader(text, "level.map", folder.textures()).take_level();
    // The plain box stands first in the text, so the brush under test is number 1. An ORIGIN brush
    // is counted among the taken ones too.
    ASSERT_EQ(level.taken_brushes.size(), 2u);
    EXPECT_EQ(level.taken_brushes[1].origin, c.origin);
    ASSERT_EQ(level.origin_brushes.size(), c.origin ? 1u : 0u);
    if (!c.origin) continue;
    EXPECT_EQ(level.origin_brushes[0].brush, 1u);
    EXPECT_EQ(level.origin_brushes[0].low, Vector3D(8, 16, 24));
    EXPECT_EQ(level.origin_brushes[0].high, Vector3D(12, 20, 32));
  }
}

TEST(TakenBrushes, FirstTrianglesAndEntitiesInTakeInOrder) {
  BoxLevel level;
  level.world = {{{0, 0, 0}, {8, 8, 8}}, {{-8, -8, -8}, {-4, -4, -4}, "ORIGIN"}};
  level.entities = {{"func_wall", {{"targetname", "a"}}, {{{10, 0, 0}, {18, 8, 8}}}},
                    {"func_door", {}, {{{20, 0, 0}, {28, 8, 8}}, {{30, 0, 0}, {38, 8, 8}}}}};
  for (const BoxFormat format : {BoxFormat::Map, BoxFormat::Rmf, BoxFormat::Jmf}) {
    SCOPED_TRACE(test::box_suffix(format));
    test::LevelFolder folder;
    folder.add_texture("CRATE", 16, 16);
    const std::string bytes = test::box_level(format, level);
    std::vector<TakenBrush> taken;
    std::vector<OriginBrush> origins;
    std::vector<const void*> entity_brushes;
    if (format == BoxFormat::Map) {
      MapReader reader(bytes, "level.map", folder.textures());
      // Two numberings meet here: entity_of_block counts entities without the world, which gets
      // kBareBrush, while the entity of a taken brush below is 0 for the world, 1 for func_wall
      // and 2 for func_door.
      ASSERT_EQ(reader.scene.entity_of_block, (std::vector<std::uint32_t>{TakenBrush::kBareBrush, 0, 1}));
      const Level read = std::move(reader).take_level();
      taken = read.taken_brushes;
      origins = read.origin_brushes;
      ASSERT_EQ(taken.size(), 5u);
      EXPECT_EQ(taken[0].entity, 0u);
      EXPECT_EQ(taken[2].entity, 1u);
      EXPECT_EQ(taken[4].entity, 2u);
    } else {
      // RMF and JMF: the entities' brush records, then the level.
      const auto read_binary = [&](auto reader) {
        // The addresses are gathered before take_level, which is called on the moved reader. They
        // are only compared later; nothing here reads through them.
        for (const auto& e : reader.scene.entities)
          for (const auto& b : e->brushes) entity_brushes.push_back(b.get());
        const Level read = std::move(reader).take_level();
        taken = read.taken_brushes;
        origins = read.origin_brushes;
      };
      if (format == BoxFormat::Rmf)
        read_binary(test::read_rmf(folder, bytes));
      else
        read_binary(test::read_jmf(folder, bytes));
    }
    ASSERT_EQ(taken.size(), 5u);
    std::vector<MeshIndex> firsts;
    for (const TakenBrush& b : taken) firsts.push_back(b.first_triangle);
    // A box has six faces of two triangles, so a drawn brush adds 12. The ORIGIN brush adds none,
    // which is why brushes 1 and 2 both begin at 12.
    EXPECT_EQ(firsts, (std::vector<MeshIndex>{0, 12, 12, 24, 36}));
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins[0].brush, 1u);
    EXPECT_EQ(origins[0].low, Vector3D(-8, -8, -8));
    if (format != BoxFormat::Map) {
      // The first two taken brushes belong to the world and were not gathered above, so the
      // records start at 2.
      EXPECT_EQ(entity_brushes,
                (std::vector<const void*>{taken[2].record, taken[3].record, taken[4].record}));
    }
  }
}

}  // namespace
}  // namespace quarvel
