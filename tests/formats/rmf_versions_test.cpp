// RMF files of every version Worldcraft and Hammer wrote, 0.8 to 2.2, each
// built in its own layout; versions no editor wrote are refused by name.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "platform/errors.hpp"
#include "support/level_fixture.hpp"
#include "support/rmf_fixture.hpp"
#include "formats/rmf_reader.hpp"
#include "support/byte_writer.hpp"
#include "support/failure_check.hpp"

namespace quarvel {
namespace {

using test::ByteWriter;
using test::LevelFolder;
using test::RmfFace;
using test::RmfVersion;

// The top face of Sledge's 1.6 test cube: a floor at z = -368 with non-zero
// shifts and a scale y of 0.66666. Hammer saved the cube again as 2.2 with
// the axes (1, 0, 0) and (0, -1, 0), which the standard projection gives.
RmfFace medkit_floor() {
  RmfFace f;
  f.texture = "+0MEDKIT";
  f.vertices = {{16, 80, -368}, {80, 80, -368}, {80, 16, -368}, {16, 16, -368}};
  f.plane = {Triple{16, 80, -368}, Triple{80, 80, -368}, Triple{80, 16, -368}};
  f.right = {1, 0, 0};
  f.down = {0, -1, 0};
  f.shiftx = -16;
  f.shifty = 24.000240325927734f;
  f.scaley = 0.6666600108146667f;
  return f;
}

// A wall facing -x, turned by 90 degrees; 2.2 stores the axes the standard
// projection gives it.
RmfFace turned_wall() {
  RmfFace f;
  f.texture = "+0MEDKIT";
  f.vertices = {{16, 80, -432}, {16, 80, -368}, {16, 16, -368}, {16, 16, -432}};
  f.plane = {Triple{16, 80, -432}, Triple{16, 80, -368}, Triple{16, 16, -368}};
  f.angle = 90;
  f.right = {0, 0, 1};
  f.down = {0, 1, 0};
  f.scalex = 0;  // read as 1
  return f;
}

const PolyPoint& corner_at(const Face& face, const Vector3D& p) {
  for (const PolyPoint& c : face.polypoints)
    if (c.v == p) return c;
  throw std::logic_error("no corner there");
}

// A level with every kind of object: a solid in a visibility group, a brush
// entity, a point entity and a group holding a solid; the world's
// properties; a path from 1.4 on, or the world's visibility groups before.
std::string level_of_version(RmfVersion v) {
  const std::vector<test::RmfVisGroup> visgroups{{"walls", 3, true}, {"hidden", 4, false}};
  ByteWriter w = test::rmf_begin(v.id_lists() ? std::vector<test::RmfVisGroup>{} : visgroups, v);
  w.i32(4);
  test::put_solid(w, 3, {medkit_floor(), turned_wall()}, v);
  test::put_entity(w, 0, "func_wall", {{medkit_floor()}}, {{"rendermode", "4"}}, {0, 0, 0}, 0, v);
  test::put_entity(w, 4, "info_player_start", {}, {}, {60, 188, -428}, 2, v);
  test::put_group(w, 0, 1, v);
  test::put_solid(w, 0, {}, v);
  test::put_world(w, 1, {{"wad", "x.wad"}}, v);
  if (v.id_lists()) {
    test::put_world_visgroups(w, visgroups);
  } else {
    w.i32(1).fixed("path1", 128).fixed("path_corner", 128).i32(0).i32(1);
    test::put_vec(w, {1, 2, 3});
    w.i32(0).fixed("", 128);
    test::put_pairs(w, {{"speed", "100"}});
    w.raw("DOCINFO").zeros(1).f32(0.2f).i32(-1).i32(0);
  }
  return w.bytes();
}

TEST(RmfVersions, EveryVersionReadsItsOwnLayout) {
  std::vector<Vector3D> reference;  // texture coordinates read from 2.2
  for (const float value : {2.2f, 0.8f, 0.9f, 1.4f, 1.6f, 1.8f}) {
    SCOPED_TRACE(value);
    const RmfVersion v{value};
    LevelFolder folder;
    folder.add_texture("+0MEDKIT", 64, 32);
    const RmfReader reader = test::read_rmf(folder, level_of_version(v));

    EXPECT_EQ(reader.scene.version, static_cast<double>(value));
    ASSERT_EQ(reader.scene.brushes.size(), 2u);
    ASSERT_EQ(reader.scene.entities.size(), 2u);
    ASSERT_EQ(reader.scene.groups.size(), 1u);
    EXPECT_EQ(reader.scene.entities[0]->classname, "func_wall");
    EXPECT_EQ(reader.scene.entities[0]->properties.at("rendermode"), "4");
    EXPECT_EQ(reader.scene.entities[1]->origin, (Triple{60, 188, -428}));
    EXPECT_EQ(reader.scene.entities[1]->flags, 2);
    EXPECT_EQ(std::get<std::string>(reader.scene.properties.at("wad")), "x.wad");
    EXPECT_EQ(std::get<std::int32_t>(reader.scene.properties.at("spawnflags")), 1);
    ASSERT_EQ(reader.scene.visgroups.size(), 2u);
    ASSERT_NE(reader.scene.brushes[0]->visgroup, nullptr);
    EXPECT_EQ(reader.scene.brushes[0]->visgroup->name, "walls");
    ASSERT_NE(reader.scene.entities[1]->visgroup, nullptr);
    EXPECT_FALSE(reader.scene.entities[1]->visgroup->visible);
    EXPECT_EQ(reader.scene.entity_paths.size(), v.id_lists() ? 0u : 1u);

    // The face fields in their version's order, and the axes.
    const auto& floor = dynamic_cast<const Face&>(*reader.scene.brushes[0]->faces.at(0));
    EXPECT_EQ(floor.texture.name, "+0MEDKIT");
    EXPECT_EQ(floor.texture.shiftx, -16.0);
    EXPECT_EQ(floor.texture.shifty, static_cast<double>(24.000240325927734f));
    EXPECT_EQ(floor.texture.scalex, 1.0);
    EXPECT_EQ(floor.texture.scaley, static_cast<double>(0.6666600108146667f));
    EXPECT_EQ(Vector3D(floor.texture.rightaxis), Vector3D(1, 0, 0));
    EXPECT_EQ(Vector3D(floor.texture.downaxis), Vector3D(0, -1, 0));
    EXPECT_EQ(corner_at(floor, {16, 80, -368}).t.x(), 0.0);
    EXPECT_DOUBLE_EQ(corner_at(floor, {16, 80, -368}).t.y(), 3.000029929356046);
    EXPECT_EQ(corner_at(floor, {80, 80, -368}).t.x(), 1.0);

    const auto& wall = dynamic_cast<const Face&>(*reader.scene.brushes[0]->faces.at(1));
    EXPECT_EQ(wall.texture.angle, 90.0);
    EXPECT_EQ(wall.texture.scalex, 1.0) << "a stored scale of 0 reads as 1";
    EXPECT_EQ(Vector3D(wall.texture.rightaxis), Vector3D(0, 0, 1));
    EXPECT_EQ(Vector3D(wall.texture.downaxis), Vector3D(0, 1, 0));

    // Every version gives the corners of the 2.2 file, to the last bit.
    std::vector<Vector3D> coordinates;
    for (const MeshCorner& corner : reader.level.mesh.allpolypoints) coordinates.push_back(corner.t);
    if (reference.empty()) reference = coordinates;
    EXPECT_EQ(coordinates, reference);
    EXPECT_EQ(reader.level.mesh.allfaces.size(), 6u);
  }
}

TEST(RmfVersions, VersionsNoEditorWroteAreRefusedByName) {
  const struct {
    float value;
    const char* signature;
    const char* text;  // after the path
  } cases[] = {
      {3.7f, "RMF", " is an RMF file of version 3.7, which this program cannot read."},
      {2.0f, "RMF", " is an RMF file of version 2, which this program cannot read."},
      {0.0f, "RMF", " is an RMF file of version 0, which this program cannot read."},
      {-2.2f, "RMF", " is an RMF file of version -2.2, which this program cannot read."},
      {1e30f, "RMF", " is an RMF file of version 1e+30, which this program cannot read."},
      {std::numeric_limits<float>::infinity(), "RMF",
       " is an RMF file of version inf, which this program cannot read."},
      // The signature is looked at first.
      {3.7f, "XYZ", " is not a valid RMF file."},
  };
  for (const auto& c : cases) {
    LevelFolder folder;
    const std::string bytes = ByteWriter().f32(c.value).raw(c.signature).i32(0).bytes();
    EXPECT_TRUE(test::fails_as([&] { test::read_rmf(folder, bytes); },
                               {"InvalidFormatException", std::string("level.rmf") + c.text, {},
                                c.signature == std::string("RMF") ? 0u : 7u}));
  }
}

// Counts in the layouts of 0.8 and 0.9 are checked against the bytes left
// like every other count.
TEST(RmfVersions, OldLayoutCountsAreCheckedBeforeUse) {
  const RmfVersion v{0.8f};
  ByteWriter ids;
  ids.f32(0.8f).raw("RMF").lp("CMapWorld").i32(2000000000).zeros(3);
  ByteWriter visgroups = test::rmf_begin({}, v);
  visgroups.i32(0);
  test::put_world(visgroups, 0, {}, v);
  const std::size_t count_at = visgroups.size();
  visgroups.i32(1000).zeros(136);
  for (const auto& [bytes, what, offset] :
       {std::tuple{ids.bytes(), "a visibility group id", std::size_t{21}},
        std::tuple{visgroups.bytes(), "a visibility group", count_at + 4}}) {
    LevelFolder folder;
    EXPECT_TRUE(test::fails_as(
        [&] { test::read_rmf(folder, bytes); },
        {"TruncatedInput", std::string("Unexpected end of file while reading ") + what, {}, offset}));
  }
}

}  // namespace
}  // namespace quarvel
