/*
 * Builds small JMF files in memory and checks what JmfReader makes of them. A typical test sets up
 * a LevelFolder, starts the bytes with jmf_begin, appends entities with put_entity and passes the
 * result to read. The checks then compare reader.scene, which keeps the objects as stored, with
 * reader.level.mesh, which holds the triangles and corners made from them. A texture used by an
 * ordinary face has to be added to the folder before the read, or the reading stops. The later
 * tests damage the bytes and check the exception's kind and, in several cases, its text and byte
 * offset.
 */
#include "formats/jmf_reader.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.hpp"
#include "support/level_fixture.hpp"
#include "support/byte_writer.hpp"
#include "support/failure_check.hpp"
#include "support/jmf_fixture.hpp"

namespace quarvel {
namespace {

using test::ByteWriter;
using test::LevelFolder;

using test::jmf_begin;
using test::JmfBrush;
using test::JmfEntity;
using test::JmfFace;
using test::JmfGroup;
using test::JmfVertex;
using Pairs = test::JmfPairs;

JmfReader read(LevelFolder& folder, const std::string& bytes) { return test::read_jmf(folder, bytes); }

// A 64 by 64 square that most tests share: it becomes two triangles with four corners, so the
// expected mesh counts are multiples of these. The normal has length 2 on purpose of the checks,
// which expect it back unnormalised. All the numbers are exact in binary, so they can be compared
// with ==.
JmfFace crate_face() {
  JmfFace f;
  f.texture = "CRATE";
  f.vertices = {{0, 0, 0, 0.5f, 0.25f}, {64, 0, 0, 1, 0.25f}, {64, 64, 0, 1, 1}, {0, 64, 0, 0, 1}};
  f.normal = {0, 0, 2};
  return f;
}

// ---- Reading -------------------------------------------------------------

TEST(JmfReader, Versions121And122) {
  for (const std::int32_t version : {121, 122}) {
    LevelFolder folder;
    folder.add_texture("CRATE", 16, 16);
    ByteWriter w = jmf_begin(version);
    JmfEntity world;
    world.classname = "worldspawn";
    world.properties = {{"wad", "a.wad"}};
    JmfFace clip = crate_face();
    // A lower-case tool name: this face must vanish from both the scene's brush and the mesh,
    // leaving only the crate face's two triangles.
    clip.texture = "origin";
    world.brushes = {JmfBrush{{crate_face(), clip}}};
    put_entity(w, world);
    const JmfReader reader = read(folder, w.bytes());

    ASSERT_EQ(reader.scene.brushes.size(), 1u) << version;
    ASSERT_EQ(reader.scene.brushes[0]->faces.size(), 1u) << "the tool-textured face is dropped";
    const BrushFace& face = *reader.scene.brushes[0]->faces[0];
    // The stored v of 0.25 comes back negated, while u stays 0.5. The 16 by 16 image plays no part
    // in either value.
    EXPECT_EQ(face.polypoints[0].t, Vector3D(0.5, -0.25, 0)) << "whatever the texture's size";
    EXPECT_EQ(face.polypoints[0].n, Vector3D(0, 0, 2));
    EXPECT_EQ(reader.level.mesh.allfaces.size(), 2u);
    EXPECT_EQ(reader.level.mesh.allpolypoints.size(), 4u);
    EXPECT_EQ(reader.scene.properties, (Properties{{"wad", "a.wad"}}));
    EXPECT_TRUE(reader.scene.entities.empty());
  }
}

// A file may stop between entities, or inside the length in front of a text, without an error; the
// entity being read is then dropped and the earlier ones stay. Running out anywhere else tested
// here is a TruncatedInput.
TEST(JmfReader, EntityListEndsQuietlyOnlyAtATextLength) {
  LevelFolder folder;
  folder.add_texture("CRATE", 16, 16);
  ByteWriter w = jmf_begin();
  JmfEntity door;
  door.classname = "func_door";
  door.brushes = {JmfBrush{{crate_face()}}};
  put_entity(w, door);
  const std::string whole = w.bytes();

  ByteWriter head;
  put_entity_head(head, JmfEntity{});
  // The second entity starts at whole.size(). Its class name takes a 4-byte length and 11
  // characters, so the origin begins 15 bytes in. This relies on "info_target" being the class
  // name a default JmfEntity is written with.
  const std::size_t origin_at = whole.size() + 4 + std::string("info_target").size();
  const std::size_t first_text_at = whole.size() + head.size();

  struct Case {
    const char* name;
    std::string bytes;
    std::size_t entities;
  };
  std::vector<Case> quiet{
      {"end of file after the last entity", whole, 1},
      {"1 stray byte", whole + "\x01", 1},
      {"3 stray bytes", whole + "abc", 1},
  };
  ByteWriter cut_in_text_length(w);
  put_entity_head(cut_in_text_length, JmfEntity{});
  // The first text is complete, but what follows is shorter than the four bytes of a length, so
  // the entity is given up quietly.
  cut_in_text_length.lp2("text").raw("\x02\x00");
  quiet.push_back({"inside the length of the second text", cut_in_text_length.bytes(), 1});
  for (const auto& c : quiet) {
    const JmfReader reader = read(folder, c.bytes);
    EXPECT_EQ(reader.scene.entities.size(), c.entities) << c.name;
    EXPECT_EQ(reader.level.mesh.allfaces.size(), 2u) << c.name;
  }

  struct Truncated {
    const char* name;
    std::string bytes;
    const char* text;
    std::size_t offset;
  };
  ByteWriter cut_in_text(w);
  put_entity_head(cut_in_text, JmfEntity{});
  // The length promises ten characters and only three follow. Since the length itself was
  // readable, this counts as truncation.
  cut_in_text.i32(10).raw("abc");
  const std::vector<Truncated> truncated{
      {"inside the origin", whole + (head.bytes().substr(0, origin_at - whole.size() + 5)),
       "Unexpected end of file while reading a vector", origin_at},
      {"inside the characters of a text", cut_in_text.bytes(),
       "Unexpected end of file while reading a string", first_text_at + 4},
  };
  for (const auto& c : truncated) {
    try {
      read(folder, c.bytes);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const TruncatedInput& e) {
      EXPECT_STREQ(e.what(), c.text) << c.name;
      EXPECT_EQ(e.input_location()->offset, c.offset) << c.name;
    }
  }
}

TEST(JmfReader, WorldspawnEntitiesAndOtherClasses) {
  LevelFolder folder;
  folder.add_texture("CRATE", 16, 16);
  ByteWriter w = jmf_begin(121);
  JmfEntity first;
  first.classname = "worldspawn";
  first.properties = {{"wad", "first.wad"}, {"skyname", "desert"}};
  first.brushes = {JmfBrush{{crate_face()}}};
  JmfEntity second = first;
  // The repeated key keeps its last value. Because "skyname" is missing here and also from the
  // expected result, a later worldspawn must replace the earlier properties as a whole rather than
  // merge with them.
  second.properties = {{"wad", "second.wad"}, {"wad", "last pair wins"}};
  JmfEntity upper = first;
  // Class names are compared with case, so this one is an ordinary entity and its brush stays out
  // of scene.brushes.
  upper.classname = "Worldspawn";
  upper.flags = 768;
  JmfEntity point;
  point.classname = "info_player_start";
  point.origin = {1, 2, 3};
  put_entity(w, first);
  put_entity(w, point);
  put_entity(w, second);
  put_entity(w, upper);
  const JmfReader reader = read(folder, w.bytes());

  EXPECT_EQ(reader.scene.brushes.size(), 2u);
  EXPECT_EQ(reader.scene.properties, (Properties{{"wad", "last pair wins"}}));
  ASSERT_EQ(reader.scene.entities.size(), 2u);
  EXPECT_EQ(reader.scene.entities[0]->classname, "info_player_start");
  EXPECT_EQ(reader.scene.entities[0]->origin, (Triple{1, 2, 3}));
  EXPECT_EQ(reader.scene.entities[1]->classname, "Worldspawn");
  EXPECT_EQ(reader.scene.entities[1]->flags, 768);
  EXPECT_FALSE(reader.scene.entities[1]->origin);
  EXPECT_EQ(std::get<ColourRGBA>(reader.scene.entities[1]->colour), (ColourRGBA{5, 6, 7, 8}));
  // Three entities carry one crate face each, and each face gives two triangles: 3 * 2 = 6.
  EXPECT_EQ(reader.level.mesh.allfaces.size(), 6u) << "brushes of every class are converted";
}

// The scales take no part in the stored texture coordinates, but a stored 0
// is read as 1 in every brush format.
TEST(JmfReader, ZeroScaleIsReadAsOne) {
  LevelFolder folder;
  folder.add_texture("CRATE", 16, 16);
  ByteWriter w = jmf_begin();
  JmfFace face = crate_face();
  face.scalex = 0;
  // A scale other than zero must pass through unchanged, so the replacement by 1 is shown to apply
  // to each scale separately.
  face.scaley = 0.5f;
  JmfEntity world;
  world.classname = "worldspawn";
  world.brushes = {JmfBrush{{face}}};
  put_entity(w, world);
  const JmfReader reader = read(folder, w.bytes());
  const TextureRecord& texture = reader.scene.brushes.at(0)->faces.at(0)->texture;
  EXPECT_EQ(texture.scalex, 1.0);
  EXPECT_EQ(texture.scaley, 0.5);
}

TEST(JmfReader, GroupLookup) {
  LevelFolder folder;
  // The first two numbers are a group's id and its parent's id. Ids 7 and 3 appear twice to tell
  // two rules apart: objects link to the first group with an id, while group_parents keeps the
  // last parent, so 3 ends with 9 rather than 7.
  ByteWriter w = jmf_begin(122, {{7, 0, 1}, {3, 7, 2}, {7, 3, 3}, {0, 0, 4}, {3, 9, 5}});
  const auto entity_in = [](std::int32_t group, std::int32_t brush_group) {
    JmfEntity e;
    e.group = group;
    // A brush without faces needs no texture image, yet it is kept and still gets its group link.
    e.brushes = {JmfBrush{{}, brush_group}};
    return e;
  };
  put_entity(w, entity_in(7, 3));
  put_entity(w, entity_in(0, 5));
  const JmfReader reader = read(folder, w.bytes());

  ASSERT_EQ(reader.scene.groups.size(), 5u);
  EXPECT_EQ(reader.scene.groups[1].colour, (ColourRGBA{2, 0, 0, 255}));
  EXPECT_EQ(reader.scene.group_parents, (std::map<std::int32_t, std::int32_t>{{3, 9}, {7, 3}}));
  // Pointers are compared, not contents, since only the address tells two groups with the same id
  // apart. They must point into scene.groups itself, so that vector may not reallocate once
  // objects are linked. std::get throws if the object has no link.
  const auto linked = [](const MapObject& o) { return std::get<const JGroup*>(o.group); };
  ASSERT_EQ(reader.scene.entities.size(), 2u);
  EXPECT_EQ(linked(*reader.scene.entities[0]), &reader.scene.groups[0]) << "first group with the id";
  EXPECT_EQ(linked(*reader.scene.entities[0]->brushes[0]), &reader.scene.groups[1]);
  EXPECT_EQ(linked(*reader.scene.entities[1]), &reader.scene.groups[3]) << "id 0 links a group with id 0";
  // The brush asks for group 5, which is not in the list, so it is left without a link instead of
  // failing.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(reader.scene.entities[1]->brushes[0]->group));
  EXPECT_EQ(reader.getgroup(42), nullptr);
  // The visibility group ids stored with each object are kept.
  EXPECT_EQ(reader.scene.entities[0]->visgroup_ids, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(reader.scene.entities[0]->brushes[0]->visgroup_ids, (std::vector<std::int32_t>{11, 12}));

  // Without a group of id 0, an object with id 0 stays ungrouped. A parent of 0 adds no entry to
  // group_parents.
  ByteWriter ungrouped = jmf_begin(122, {{1, 0}});
  put_entity(ungrouped, entity_in(0, 0));
  const JmfReader none = read(folder, ungrouped.bytes());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(none.scene.entities.at(0)->group));
  EXPECT_TRUE(none.scene.group_parents.empty());
}

TEST(JmfReader, CurvesAreSkippedAndCountsBelowOneReadNothing) {
  LevelFolder folder;
  folder.add_texture("CRATE", 16, 16);
  ByteWriter w = jmf_begin();
  JmfEntity e;
  // The first brush is followed by two curves. The second brush and the entity after it can only
  // be read correctly if skipping the curves ends on exactly the right byte.
  e.brushes = {JmfBrush{{crate_face()}, 0, 2}, JmfBrush{{crate_face()}}};
  put_entity(w, e);
  JmfEntity after;
  after.classname = "after_curves";
  put_entity(w, after);
  // An entity with negative property, visibility group and brush counts.
  put_entity_head(w, JmfEntity{});
  for (int i = 0; i < 13; ++i) w.lp2("");
  // Each count of -1 must act like 0: nothing is read for it, and the entity itself is still kept.
  w.zeros(80).i32(-1).i32(-1).i32(-1);
  const JmfReader reader = read(folder, w.bytes());

  ASSERT_EQ(reader.scene.entities.size(), 3u);
  EXPECT_EQ(reader.scene.entities[0]->brushes.size(), 2u);
  EXPECT_EQ(reader.scene.entities[1]->classname, "after_curves");
  EXPECT_TRUE(reader.scene.entities[2]->brushes.empty());
  EXPECT_TRUE(reader.scene.entities[2]->properties.empty());
  EXPECT_EQ(reader.level.mesh.allfaces.size(), 4u);
}

TEST(JmfReader, EmptyEntityList) {
  LevelFolder folder;
  const JmfReader reader = read(folder, jmf_begin().bytes());
  EXPECT_TRUE(reader.scene.entities.empty());
  EXPECT_TRUE(reader.scene.brushes.empty());
  EXPECT_TRUE(reader.level.mesh.allfaces.empty());
  EXPECT_TRUE(reader.level.mesh.allpolypoints.empty());
}

// ---- Failures ------------------------------------------------------------

TEST(JmfReader, FailuresBeforeTheEntities) {
  LevelFolder folder;
  // The second string has a wrong signature in front of a readable version. Its explicit length of
  // 8 is needed because the literal contains zero bytes, at which the text would otherwise end.
  for (const std::string& bytes : {std::string("JHM"), std::string("JHMX\x7A\0\0\0", 8)})
    EXPECT_TRUE(test::fails_as([&] { read(folder, bytes); },
                               {"InvalidFormatException", "level.jmf is not a valid JMF file."}));

  ByteWriter export_path;
  // One export path is announced and the file ends within its length. Unlike in the entity list,
  // this is an error.
  export_path.raw("JHMF").i32(122).i32(1).raw("\x05\x00");
  EXPECT_THROW(read(folder, export_path.bytes()), EndOfFileException);

  ByteWriter groups;
  // The signature, version, path count and group count take four bytes each, so the groups begin
  // at offset 16, the place the failure must name. The huge count must end as truncation, not as
  // an attempt to make room for it.
  groups.raw("JHMF").i32(121).i32(0).i32(2000000000).zeros(100);
  EXPECT_TRUE(test::fails_as([&] { read(folder, groups.bytes()); },
                             {"TruncatedInput", "Unexpected end of file while reading a group", {},
                              16}));

  ByteWriter vertices = jmf_begin();
  JmfEntity e;
  JmfFace tool;  // a tool texture needs no image
  tool.vertices = {{0, 0, 0, 0, 0}};
  e.brushes = {JmfBrush{{tool}}};
  put_entity(vertices, e);
  std::string huge = vertices.bytes();
  // The position is counted back from the end of the file, so it holds only while this face, with
  // its single vertex, is the last one written. Adding a vertex or anything after the entity moves
  // the count.
  const std::size_t vertex_count_at = huge.size() - 24 - 156 + 4;
  huge.replace(vertex_count_at, 4, ByteWriter().i32(2000000000).bytes());
  EXPECT_THROW(read(folder, huge), TruncatedInput);
}

TEST(JmfReader, NonFiniteFaceFloatsAreRefusedAtTheirOffset) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* field;
    void (*spoil)(JmfFace&, float);
    float value;
    const char* shown;
  };
  const std::vector<Case> cases{
      {"normal", [](JmfFace& f, float x) { f.normal[2] = x; }, nan, "nan"},
      {"scale", [](JmfFace& f, float x) { f.scalex = x; }, inf, "inf"},
      {"vertex position", [](JmfFace& f, float x) { f.vertices[2].y = x; }, -inf, "-inf"},
      {"texture coordinate", [](JmfFace& f, float x) { f.vertices[1].u = x; }, nan, "nan"},
  };
  for (const Case& c : cases) {
    LevelFolder folder;
    folder.add_texture("CRATE", 16, 16);
    JmfFace face = crate_face();
    // One field is spoiled in an otherwise readable face, so the failure can only come from that
    // field.
    c.spoil(face, c.value);
    JmfEntity world;
    world.classname = "worldspawn";
    world.brushes = {JmfBrush{{face}}};
    ByteWriter w = jmf_begin();
    put_entity(w, world);
    const std::string bytes = w.bytes();
    // The expected offset is found by searching for the value's bytes, which also works for NaN,
    // although NaN never equals itself as a float. The first match counts, so the same four bytes
    // must not occur earlier in the file.
    const std::size_t at = bytes.find(ByteWriter().f32(c.value).bytes());
    ASSERT_NE(at, std::string::npos) << c.field;
    try {
      read(folder, bytes);
      ADD_FAILURE() << c.field << ": no failure";
    } catch (const ConversionError& e) {
      EXPECT_EQ(e.what(), std::string("A float of a brush face is not a finite number: ") + c.shown)
          << c.field;
      ASSERT_TRUE(e.input_location()) << c.field;
      EXPECT_EQ(e.input_location()->offset, at) << c.field;
    }
  }
}

// The stored coordinates do not need the image's size, but an ordinary texture without an image
// still stops the reading. The folder is left without CRATE for this.
TEST(JmfReader, MissingTextureEndsTheReadingThoughCoordinatesAreStored) {
  LevelFolder folder;
  ByteWriter w = jmf_begin();
  JmfEntity e;
  e.brushes = {JmfBrush{{crate_face()}}};
  put_entity(w, e);
  try {
    read(folder, w.bytes());
    FAIL() << "no failure";
  } catch (const MissingTextureException& failure) {
    EXPECT_STREQ(failure.what(), "Could not find texture CRATE");
    ASSERT_TRUE(failure.input_location());
    EXPECT_TRUE(failure.input_location()->offset);
  }
}

}  // namespace
}  // namespace quarvel
