/*
 * Builds small RMF files byte by byte, reads them back and checks either the resulting level or
 * the failure. The writer only appends, so the order of the put calls is the file layout: header,
 * object count, objects, world, path count, paths. A successful read is checked in two places:
 * reader.scene holds the objects as an editor sees them, and reader.level.mesh holds the triangles
 * converted from them. The failure tests compare the exception type, the message and mostly the
 * byte offset as well, so a change in what is read first, or in when a count is checked, shows up
 * here.
 */
#include "formats/rmf_reader.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.hpp"
#include "support/level_fixture.hpp"
#include "support/rmf_fixture.hpp"
#include "support/byte_writer.hpp"
#include "support/failure_check.hpp"

namespace quarvel {
namespace {

using test::ByteWriter;
using test::LevelFolder;
using test::put_entity;
using test::put_face;
using test::put_group;
using test::put_pairs;
using test::put_solid;
using test::put_vec;
using test::put_world;
using test::rmf_begin;
using test::RmfFace;

RmfReader read(LevelFolder& folder, const std::string& bytes) { return test::read_rmf(folder, bytes); }

// A quad in the plane y = 0 with the projection example's vertex (32, 0, 16).
RmfFace crate_face() {
  // The vertices and the plane points are given in file order. The reader turns both round, so an
  // expectation on the result must list them backwards.
  RmfFace f;
  f.texture = "CRATE";
  f.vertices = {{0, 0, 16}, {32, 0, 16}, {32, 0, 0}, {0, 0, 0}};
  f.plane = {Triple{0, 0, 16}, Triple{32, 0, 16}, Triple{32, 0, 0}};
  return f;
}

// The object must be a Group whose id is set, because neither the cast nor the id is checked
// before it is dereferenced.
std::int32_t group_id(const std::shared_ptr<MapObject>& o) {
  return *std::dynamic_pointer_cast<Group>(o)->id;
}

// ---- Reading -------------------------------------------------------------

TEST(RmfReader, FacesAreReversedProjectedAndTakenIn) {
  LevelFolder folder;
  folder.add_texture("CRATE", 64, 64);
  // Differs from the crate only in its texture name, so the name alone decides that this face goes
  // to tool_faces.
  RmfFace clip = crate_face();
  clip.texture = "clip";
  ByteWriter w = rmf_begin();
  w.i32(1);
  put_solid(w, 0, {crate_face(), clip});
  put_world(w);
  w.i32(0);
  const RmfReader reader = read(folder, w.bytes());

  ASSERT_EQ(reader.scene.brushes.size(), 1u);
  ASSERT_EQ(reader.scene.brushes[0]->faces.size(), 1u) << "the tool-textured face is not in the mesh";
  ASSERT_EQ(reader.scene.brushes[0]->tool_faces.size(), 1u) << "but in the scene";
  EXPECT_EQ(reader.scene.brushes[0]->tool_faces[0]->texture.name, "clip");
  const auto& face = dynamic_cast<const Face&>(*reader.scene.brushes[0]->faces[0]);
  // The stored order (0,0,16), (32,0,16), (32,0,0), (0,0,0) comes back reversed. Corner 2 is
  // therefore (32,0,16), the one whose projection is checked below.
  EXPECT_EQ(face.vertices, (std::vector<Vector3D>{{0, 0, 0}, {32, 0, 0}, {32, 0, 16}, {0, 0, 16}}));
  EXPECT_EQ(face.plane_points[0], Vector3D(32, 0, 0));
  EXPECT_EQ(face.plane_points[2], Vector3D(0, 0, 16));
  EXPECT_EQ(face.texture.width, 64);
  // The texture is 64 by 64, so the corner at x = 32, z = 16 gets 32/64 = 0.5 and 16/64 = 0.25.
  EXPECT_EQ(face.polypoints[2].t, Vector3D(0.5, 0.25, 0));

  // The quad becomes two triangles that share its four corners. The clip face adds neither
  // triangles nor corners.
  ASSERT_EQ(reader.level.mesh.allfaces.size(), 2u);
  EXPECT_EQ(reader.level.mesh.allpolypoints.size(), 4u);
  EXPECT_EQ(reader.level.mesh.corner(reader.level.mesh.allfaces[0], 0).t, face.polypoints[0].t);
  EXPECT_EQ(reader.level.mesh.texture_of(reader.level.mesh.allfaces[0]), "CRATE");
  // Both names are looked up, in file order. No texture named clip was added to the folder, yet
  // the tally below must not report one as missing.
  EXPECT_EQ(reader.checked, (std::vector<std::string>{"CRATE", "clip"}));
  EXPECT_FALSE(reader.level.tally.missing_textures);
}

TEST(RmfReader, GroupsAreNumberedDepthFirstAndMembersListed) {
  // G1 {brush, G2 {entity}, G3}, G4
  LevelFolder folder;
  ByteWriter w = rmf_begin();
  // Counts top-level objects only, here G1 and G4. Members are counted by the group that holds
  // them and follow directly after its record.
  w.i32(2);
  put_group(w, 0, 3);
  put_solid(w, 0);
  put_group(w, 0, 1);
  put_entity(w, 0, "info_target", {});
  put_group(w, 0, 0);
  put_group(w, 0, -4);  // a negative member count reads no members
  put_world(w);
  w.i32(0);
  const RmfReader reader = read(folder, w.bytes());

  ASSERT_EQ(reader.scene.groups.size(), 4u);
  // An id is given when the group's record is met, before its members are read: G1 = 0, G2 = 1, G3
  // = 2, G4 = 3. The position in scene.groups is the same number.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(reader.scene.groups[static_cast<std::size_t>(i)]->id, i);
  const auto& g1 = *reader.scene.groups[0];
  ASSERT_EQ(g1.objects.size(), 3u);
  // Compares pointers: the group and the scene's flat list share one object rather than holding
  // copies.
  EXPECT_EQ(g1.objects[0], reader.scene.brushes.at(0));
  EXPECT_EQ(group_id(g1.objects[1]), 1);
  EXPECT_EQ(group_id(g1.objects[2]), 2);
  ASSERT_EQ(reader.scene.groups[1]->objects.size(), 1u);
  EXPECT_EQ(reader.scene.groups[1]->objects[0], reader.scene.entities.at(0));
  EXPECT_TRUE(reader.scene.groups[3]->objects.empty());
  EXPECT_EQ(reader.scene.brushes.size(), 1u);
  EXPECT_EQ(reader.scene.entities.size(), 1u);

  // The link back to the parent is a raw pointer in a variant. A top-level object holds monostate
  // there, as the last check shows for G1.
  EXPECT_EQ(std::get<Group*>(reader.scene.brushes[0]->group), reader.scene.groups[0].get());
  EXPECT_EQ(std::get<Group*>(reader.scene.entities[0]->group), reader.scene.groups[1].get());
  EXPECT_EQ(std::get<Group*>(reader.scene.groups[1]->group), reader.scene.groups[0].get());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(reader.scene.groups[0]->group));
}

TEST(RmfReader, DeeplyNestedGroupsDoNotExhaustTheStack) {
  LevelFolder folder;
  // Reading with one call per nesting level would need 200000 stack frames. The reader is also
  // destroyed at the end of this test, so releasing the chain of groups must not overflow the
  // stack either.
  constexpr int kDepth = 200000;
  ByteWriter w = rmf_begin();
  w.i32(1);
  // Each group announces one member, which is the next group; the solid written after the loop is
  // the member of the innermost one.
  for (int i = 0; i < kDepth; ++i) put_group(w, 0, 1);
  put_solid(w, 0);
  put_world(w);
  w.i32(0);
  const RmfReader reader = read(folder, w.bytes());
  EXPECT_EQ(reader.scene.groups.size(), static_cast<std::size_t>(kDepth));
  EXPECT_EQ(reader.scene.groups.back()->id, kDepth - 1);
  EXPECT_EQ(reader.scene.brushes.size(), 1u);
}

TEST(RmfReader, OnlyTopLevelObjectsWithAKnownPositiveIdAreLinked) {
  LevelFolder folder;
  // Two records share id 5, and the later one replaces the earlier. Four records thus leave three
  // entries, with the ids 5, -1 and 0.
  ByteWriter w = rmf_begin({{"first", 5, true}, {"neg", -1, true}, {"zero", 0, false},
                            {"second", 5, false}});
  w.i32(6);
  put_solid(w, 5);   // linked to the later record with id 5
  put_solid(w, 0);   // id 0: not linked, though a record has id 0
  put_solid(w, -1);  // negative
  put_solid(w, 9);   // no record
  put_entity(w, 5, "info_target", {{}});  // its brush keeps no visgroup
  put_group(w, 0, 1);
  put_solid(w, 5);  // member of a group: not linked
  put_world(w);
  w.i32(0);
  const RmfReader reader = read(folder, w.bytes());

  ASSERT_EQ(reader.scene.visgroups.size(), 3u);
  const VisGroup& five = reader.scene.visgroups.at(5);
  EXPECT_EQ(five.name, "second");
  EXPECT_FALSE(five.visible);
  EXPECT_EQ(std::get<ColourRGB>(five.colour), (ColourRGB{9, 8, 7}));
  // Four top-level solids and the one inside the group. The entity's own brush is not in this list
  // and is checked through the entity.
  ASSERT_EQ(reader.scene.brushes.size(), 5u);
  // Compares addresses: the brush must point at the record kept in scene.visgroups, not at a copy
  // of it.
  EXPECT_EQ(reader.scene.brushes[0]->visgroup, &five);
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(reader.scene.brushes[i]->visgroup, nullptr) << i;
  ASSERT_EQ(reader.scene.entities.size(), 1u);
  EXPECT_EQ(reader.scene.entities[0]->visgroup, &five);
  EXPECT_EQ(reader.scene.entities[0]->brushes.at(0)->visgroup, nullptr);
}

TEST(RmfReader, EntitiesWorldAndPaths) {
  LevelFolder folder;
  folder.add_texture("CRATE", 64, 64);
  ByteWriter w = rmf_begin();
  // The key angle appears twice. The later value wins, so the entity ends with two properties and
  // an angle of 180.
  w.i32(2);
  put_entity(w, 0, "info_player_start", {}, {{"angle", "90"}, {"angle", "180"}, {"k", "v"}},
             {1.5, -2, 3}, 12);
  // An origin is written here too, but an entity with brushes does not get one; only the point
  // entity above keeps its own.
  put_entity(w, 0, "func_door", {{crate_face()}}, {}, {7, 7, 7});
  // The spawnflags field holds 256 and a pair of the same name holds 3. The pair replaces the
  // field, which leaves three properties and a string instead of an integer.
  put_world(w, 256, {{"wad", "a.wad"}, {"spawnflags", "3"}, {"message", "hi"}});
  w.i32(1);
  // A path is its name and class in 128 bytes each, then its type and its node count. A node is a
  // position, an index, a name of 128 bytes and its pairs.
  w.fixed("path1", 128).fixed("path_corner", 128).i32(2).i32(2);
  put_vec(w, {1, 2, 3});
  w.i32(0).fixed("first", 128);
  put_pairs(w, {{"speed", "100"}, {"wait", "2"}});
  put_vec(w, {4, 5, 6});
  w.i32(1).fixed("", 128);
  put_pairs(w, {});
  w.raw("trailing bytes are not read");
  const RmfReader reader = read(folder, w.bytes());

  ASSERT_EQ(reader.scene.entities.size(), 2u);
  const Entity& point = *reader.scene.entities[0];
  EXPECT_EQ(point.classname, "info_player_start");
  EXPECT_EQ(point.flags, 12);
  EXPECT_EQ(point.properties, (Properties{{"angle", "180"}, {"k", "v"}}));
  ASSERT_TRUE(point.origin);
  EXPECT_EQ(*point.origin, (Triple{1.5, -2, 3}));
  EXPECT_EQ(std::get<ColourRGB>(point.colour), (ColourRGB{1, 2, 3}));

  const Entity& door = *reader.scene.entities[1];
  EXPECT_FALSE(door.origin);
  ASSERT_EQ(door.brushes.size(), 1u);
  EXPECT_EQ(door.brushes[0]->faces.size(), 1u);
  EXPECT_TRUE(reader.scene.brushes.empty()) << "brushes of entities are not listed";
  // Two triangles from the door's single quad, although scene.brushes is empty: the mesh is not
  // built from that list alone.
  EXPECT_EQ(reader.level.mesh.allfaces.size(), 2u) << "a brush in any entity is converted";

  EXPECT_EQ(reader.scene.properties.size(), 3u);
  EXPECT_EQ(std::get<std::string>(reader.scene.properties.at("spawnflags")), "3");
  EXPECT_EQ(std::get<std::string>(reader.scene.properties.at("wad")), "a.wad");

  ASSERT_EQ(reader.scene.entity_paths.size(), 1u);
  const EntityPath& path = reader.scene.entity_paths[0];
  EXPECT_EQ(path.name, "path1");
  EXPECT_EQ(path.classname, "path_corner");
  EXPECT_EQ(path.pathtype, 2);
  ASSERT_EQ(path.nodes.size(), 2u);
  EXPECT_EQ(path.nodes[0].name_override, "first");
  EXPECT_EQ(path.nodes[0].properties, (Properties{{"speed", "100"}, {"wait", "2"}}));
  EXPECT_EQ(path.nodes[1].position, (Triple{4, 5, 6}));
  EXPECT_EQ(path.nodes[1].index, 1);
  EXPECT_TRUE(path.nodes[1].properties.empty());
}

TEST(RmfReader, SpawnflagsFieldIsAnIntegerUnlessAPairReplacesIt) {
  LevelFolder folder;
  ByteWriter w = rmf_begin();
  w.i32(0);
  put_world(w, -5, {{"wad", ""}});
  w.i32(0);
  const RmfReader reader = read(folder, w.bytes());
  // The version is a float widened to double. Comparing with the double literal 2.2 would fail,
  // since 2.2f widens to about 2.20000005.
  EXPECT_EQ(reader.scene.version, static_cast<double>(2.2f));
  // std::get throws if the variant holds another type, so this also checks that the field stays an
  // integer when no pair replaces it.
  EXPECT_EQ(std::get<std::int32_t>(reader.scene.properties.at("spawnflags")), -5);
}

TEST(RmfReader, NegativeCountsReadNothing) {
  LevelFolder folder;
  ByteWriter w;
  // The header is written by hand because its visibility group count has to be negative. The zeros
  // after the empty name stand for a visibility group id and a colour, 4 + 3 bytes.
  w.f32(2.2f).raw("RMF").i32(-3).lp("").zeros(7);
  w.i32(3);
  w.lp("CMapSolid").i32(0).rgb(0, 0, 0).zeros(4).i32(-1);                       // faces
  w.lp("CMapEntity").i32(0).rgb(0, 0, 0).i32(-2).lp("info_null").zeros(4).i32(0)  // brushes
      .i32(-7).zeros(14);                                                          // properties
  put_vec(w, {1, 1, 1});
  w.zeros(4);
  RmfFace no_vertices;  // tool texture, vertex count below zero
  w.lp("CMapSolid").i32(0).rgb(0, 0, 0).zeros(4).i32(1);
  {
    // The face goes into a writer of its own so that offsets count from the start of its record.
    // Its vertex count lies at 320, and putting four bytes in place of four keeps the rest of the
    // record where it was.
    ByteWriter f;
    put_face(f, no_vertices);
    std::string bytes = f.bytes();
    const std::string minus_one = ByteWriter().i32(-1).bytes();
    bytes.replace(320, 4, minus_one);
    w.raw(bytes);
  }
  w.lp("").zeros(4).i32(0).i32(-9).zeros(12);  // world properties
  w.i32(1).fixed("p", 128).fixed("c", 128).i32(0).i32(-1);  // nodes
  const RmfReader reader = read(folder, w.bytes());
  EXPECT_TRUE(reader.scene.visgroups.empty());
  // Both solids survive, and so do the entity and the path after them. A negative count that
  // consumed even one byte would shift the records that follow.
  EXPECT_EQ(reader.scene.brushes.size(), 2u);
  EXPECT_TRUE(reader.scene.brushes[1]->faces.empty());
  EXPECT_EQ(reader.scene.entities.at(0)->classname, "info_null");
  EXPECT_TRUE(reader.scene.entities[0]->properties.empty());
  EXPECT_TRUE(reader.scene.entity_paths.at(0).nodes.empty());
  // Only spawnflags, which comes from its own field and not from the pairs.
  EXPECT_EQ(reader.scene.properties.size(), 1u);

  // The two outermost counts need a second file, since a negative object count would leave no
  // objects for the cases above.
  ByteWriter none = rmf_begin();
  none.i32(-1);  // objects
  put_world(none);
  none.i32(-1);  // paths
  const RmfReader empty = read(folder, none.bytes());
  EXPECT_TRUE(empty.scene.brushes.empty());
  EXPECT_TRUE(empty.scene.entity_paths.empty());
  EXPECT_TRUE(empty.level.mesh.allfaces.empty());
}

// ---- Failures ------------------------------------------------------------

void expect_failure(const std::string& bytes, const test::ExpectedFailure& expected) {
  // A fresh folder for each call keeps one failing file from affecting the next.
  LevelFolder folder;
  EXPECT_TRUE(test::fails_as([&] { read(folder, bytes); }, expected));
}

TEST(RmfReader, WrongSignatureOrTooShortForIt) {
  // The signature in the wrong case, none at all, and two of its three letters. All three files
  // have the four bytes of the version; with fewer, the failure is a truncated float instead, as
  // the next test shows.
  const std::vector<std::string> files{
      ByteWriter().f32(2.2f).raw("rmf").i32(0).bytes(),
      ByteWriter().f32(2.2f).bytes(),
      ByteWriter().f32(2.2f).raw("RM").bytes(),
  };
  for (const auto& bytes : files)
    expect_failure(bytes, {"InvalidFormatException", "level.rmf is not a valid RMF file."});
}

TEST(RmfReader, FailuresCarryTheirOffset) {
  ByteWriter objects = rmf_begin();
  // The size before the count is written is the count's own offset, and the expected offsets below
  // are built up from it.
  const std::size_t object_count_at = objects.size();
  objects.i32(1);

  ByteWriter bad_type = objects;
  bad_type.lp("CMapThing").zeros(40);

  ByteWriter huge_visgroups;
  // The failure is expected at 4 + 3 + 4 = 11, right after the count, although 300 more bytes
  // follow. The count must therefore be checked against the bytes left before the first record is
  // read.
  huge_visgroups.f32(2.2f).raw("RMF").i32(2000000000).zeros(300);

  ByteWriter huge_vertices = objects;
  RmfFace tool;
  put_solid(huge_vertices, 0, {tool});
  std::string huge_vertex_bytes = huge_vertices.bytes();
  // From the object count: 4 bytes for the count, 10 for the length byte and the nine letters of
  // CMapSolid, 15 for the visibility group id, colour, child count and face count (4 + 3 + 4 + 4),
  // then 320 into the face.
  const std::size_t vertex_count_at = object_count_at + 4 + 10 + 15 + 320;
  huge_vertex_bytes.replace(vertex_count_at, 4, ByteWriter().i32(2000000000).bytes());

  ByteWriter huge_objects;
  // Unlike the counts above, a huge object count is not refused at once. The one solid is read,
  // and the failure comes at the end of the file, where the next object's type name should begin.
  huge_objects.f32(2.2f).raw("RMF").i32(0).lp("").zeros(7).i32(2000000000);
  put_solid(huge_objects, 0);

  // The offset lies after the type name, 4 + 10 bytes past the start of the object count, because
  // the name has to be read before it can be rejected.
  expect_failure(bad_type.bytes(),
                 {"QuarvelError", "Invalid object type: CMapThing", {}, object_count_at + 4 + 10});
  // Three bytes cannot hold the float of the version. The offset is where the failed read started,
  // not where the data ran out.
  expect_failure("\x01\x02\x03",
                 {"TruncatedInput", "Unexpected end of file while reading a float", {}, 0});
  expect_failure(huge_visgroups.bytes(), {"TruncatedInput",
                                          "Unexpected end of file while reading a visibility group",
                                          {}, 11});
  expect_failure(huge_vertex_bytes, {"TruncatedInput",
                                     "Unexpected end of file while reading a vector", {},
                                     vertex_count_at + 4});
  expect_failure(huge_objects.bytes(),
                 {"TruncatedInput", "Unexpected end of file while reading a string length", {},
                  huge_objects.size()});
}

TEST(RmfReader, NonFiniteFaceFloatsAreRefusedAtTheirOffset) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* field;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*spoil)(RmfFace&, float);
    float value;
    const char* shown;
    test::RmfVersion version;
  };
  const std::vector<Case> cases{
      {"texture axis", [](RmfFace& f, float x) { f.right[1] = x; }, nan, "nan", {}},
      {"shift", [](RmfFace& f, float x) { f.shiftx = x; }, inf, "inf", {}},
      {"rotation before 2.2", [](RmfFace& f, float x) { f.angle = x; }, -inf, "-inf", {1.8f}},
      {"scale", [](RmfFace& f, float x) { f.scaley = x; }, nan, "nan", {}},
      {"vertex", [](RmfFace& f, float x) { f.vertices[2][2] = x; }, nan, "nan", {}},
      {"plane point", [](RmfFace& f, float x) { f.plane[0][0] = x; }, inf, "inf", {}},
  };
  for (const Case& c : cases) {
    LevelFolder folder;
    folder.add_texture("CRATE", 64, 64);
    RmfFace face = crate_face();
    c.spoil(face, c.value);
    // The same version must go to the header, the solid and the world, since the layout of each
    // depends on it.
    ByteWriter w = rmf_begin({}, c.version);
    w.i32(1);
    put_solid(w, 0, {face}, c.version);
    put_world(w, 0, {}, c.version);
    w.i32(0);
    const std::string bytes = w.bytes();
    // Finds the spoiled float by its byte pattern, so no offsets per field and version are needed.
    // This takes the first match, so the pattern must not occur earlier in the file.
    const std::size_t at = bytes.find(ByteWriter().f32(c.value).bytes());
    // Stops the test if the layout of this version does not store the field, as there would be
    // nothing for the reader to refuse.
    ASSERT_NE(at, std::string::npos) << c.field;
    try {
      read(folder, bytes);
      // Reached only when the read did not throw.
      ADD_FAILURE() << c.field << ": no failure";
    } catch (const ConversionError& e) {
      EXPECT_EQ(e.what(), std::string("A float of a brush face is not a finite number: ") + c.shown)
          << c.field;
      // Must be an ASSERT, because the next line dereferences the location.
      ASSERT_TRUE(e.input_location()) << c.field;
      EXPECT_EQ(e.input_location()->offset, at) << c.field;
    }
  }
}

}  // namespace
}  // namespace quarvel
