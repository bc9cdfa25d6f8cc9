#include "formats/map_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/errors.hpp"
#include "formats/parse_level.hpp"
#include "support/samples.hpp"
#include "support/scratch_dir.hpp"
#include "support/wad_builder.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {
namespace {

namespace fs = std::filesystem;

// A cube from -64 to 64; each face's three points run clockwise as seen
// from outside. The top face's corners land on whole texture coordinates,
// so a test can check them exactly.
constexpr const char* kCubeBrush = R"(
{
( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1
( 64 -64 -64 ) ( 64 64 -64 ) ( -64 64 -64 ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1
( 64 64 64 ) ( 64 64 -64 ) ( 64 -64 -64 ) CRATE1 [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1
( -64 -64 64 ) ( -64 -64 -64 ) ( -64 64 -64 ) CRATE1 [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1
( 64 64 64 ) ( -64 64 64 ) ( -64 64 -64 ) CRATE1 [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1
( -64 -64 64 ) ( 64 -64 64 ) ( 64 -64 -64 ) CRATE1 [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1
}
)";

// The cube brush with a line put between its second and third plane lines.
std::string with_line_before_third_plane(const std::string& line) {
  std::string cube = kCubeBrush;
  cube.insert(cube.find("( 64 64 64 ) ( 64 64 -64 )"), line + "\n");
  return cube;
}

std::string worldspawn(const std::string& body) {
  return "{\n\"classname\" \"worldspawn\"\n" + body + "}\n";
}

// A level parsed from its text, with textures held in memory.
class MapReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { add_texture("CRATE1", 64, 64); }

  void add_texture(const std::string& name, int width, int height) {
    textures_.add(name, width, height);
  }

  // Read on the calling thread alone, or with the brushes built by a pool.
  std::unique_ptr<MapReader> read(const std::string& text, WorkerPool* pool = nullptr) {
    return std::make_unique<MapReader>(text, "level.map", textures_, MapScene::whole, pool);
  }

  // The failure's text and the line it is reported at.
  template <class Kind = QuarvelError>
  std::pair<std::string, std::uint64_t> failure(const std::string& text, WorkerPool* pool = nullptr) {
    try {
      read(text, pool);
    } catch (const Kind& e) {
      const auto& where = e.input_location();
      return {e.what(), where && where->line ? *where->line : 0};
    }
    ADD_FAILURE() << "no failure";
    return {};
  }

  MemoryTextures textures_;
};

TEST_F(MapReaderTest, CubeGivesSixFacesTwelveTrianglesThreeNormalsPerCorner) {
  const auto reader = read(worldspawn(kCubeBrush));

  ASSERT_EQ(reader->scene.brushes.size(), 1u);
  const auto& faces = reader->scene.brushes[0]->faces;
  ASSERT_EQ(faces.size(), 6u);
  for (const map::Face& face : faces) {
    ASSERT_EQ(face.vertices.size(), 4u);
    ASSERT_EQ(face.polypoints.size(), 4u);
    EXPECT_TRUE(face.view().shared_normal);
  }
  EXPECT_EQ(faces[0].polypoints[0].n, Vector3D(0, 0, 1));
  EXPECT_EQ(faces[3].polypoints[0].n, Vector3D(-1, 0, 0));

  EXPECT_EQ(reader->level.mesh.allfaces.size(), 12u);
  ASSERT_EQ(reader->level.mesh.allpolypoints.size(), 24u);
  // One normal record per face, held by each of its four corners.
  ASSERT_EQ(reader->level.mesh.normals.size(), 6u);
  for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(reader->level.mesh.allpolypoints[i].n, i / 4);
  const NormalMap vn_map = reader->level.mesh.vn_map();
  EXPECT_EQ(vn_map.size(), 8u);
  for (const auto& [position, normals] : vn_map) EXPECT_EQ(normals.size(), 3u);
  EXPECT_EQ(reader->scene.properties.at("classname"), "worldspawn");
  EXPECT_TRUE(reader->scene.entities.empty());
  EXPECT_FALSE(reader->level.tally.missing_textures);
}

TEST_F(MapReaderTest, TopFaceCornersAreCounterClockwiseWithValveTextureCoordinates) {
  const auto reader = read(worldspawn(kCubeBrush));
  const map::Face& top = reader->scene.brushes[0]->faces[0];
  // Counter-clockwise as seen from above, from wherever the ordering starts.
  const std::vector<Vector3D> ring{{-64, 64, 64}, {-64, -64, 64}, {64, -64, 64}, {64, 64, 64}};
  std::size_t start = 0;
  while (start < 4 && !(top.vertices[0] == ring[start])) ++start;
  ASSERT_LT(start, 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(top.vertices[i], ring[(start + i) % 4]);

  for (const PolyPoint& corner : top.polypoints) {
    if (corner.v == Vector3D(-64, 64, 64)) {
      EXPECT_EQ(corner.t, Vector3D(-1, 1, 0));
    }
    if (corner.v == Vector3D(64, -64, 64)) {
      EXPECT_EQ(corner.t, Vector3D(1, -1, 0));
    }
  }
}

TEST(MapFace, TextureCoordinatesFollowAxesShiftsScalesAndImageSize) {
  struct Case {
    std::array<double, 3> right;
    double shiftx, scalex;
    std::array<double, 3> down;
    double shifty, scaley;
    int width, height;
    Vector3D corner, expected;
  };
  const std::vector<Case> cases{
      {{1, 0, 0}, 16, 0.5, {0, -1, 0}, 0, 1, 64, 64, {32, 0, 0}, {1.25, 0, 0}},
      {{1, 0, 0}, 0, 1, {0, -1, 0}, 0, 1, 64, 64, {-64, 64, 0}, {-1, 1, 0}},
      // v = ((-32 / 128) / 2) + (8 / 128), stored negated.
      {{0, 1, 0}, 0, 1, {0, 0, -1}, 8, 2, 32, 128, {0, 0, 32}, {0, 0.0625, 0}},
  };
  for (const Case& c : cases) {
    TextureRecord texture;
    texture.name = "T";
    texture.rightaxis = c.right;
    texture.shiftx = c.shiftx;
    texture.scalex = c.scalex;
    texture.downaxis = c.down;
    texture.shifty = c.shifty;
    texture.scaley = c.scaley;
    texture.width = c.width;
    texture.height = c.height;
    const Vector3D a = c.corner;
    const map::Face face({a, a + Vector3D(1, 0, 0), a + Vector3D(0, 1, 0)}, texture,
                         Vector3D(0, 0, 1));
    bool seen = false;
    for (const PolyPoint& corner : face.polypoints) {
      if (!(corner.v == a)) continue;
      seen = true;
      EXPECT_EQ(corner.t, c.expected) << c.corner.x() << " " << c.corner.y() << " " << c.corner.z();
    }
    EXPECT_TRUE(seen);
  }
}

TEST(MapFace, ZeroScaleIsDivisionByZero) {
  TextureRecord texture;
  texture.width = texture.height = 16;
  texture.scalex = 0;
  texture.scaley = 1;
  EXPECT_THROW(map::Face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, texture, Vector3D(0, 0, 1)),
               ZeroDivisionError);
}

TEST_F(MapReaderTest, PlaneLineOfNoKnownFormIsUnexpectedFaceData) {
  const std::vector<std::string> lines{
      // 30 tokens: the last scale is missing.
      "( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1",
      // 32 tokens.
      "( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1 1",
      // 31 tokens without the brackets of the Valve axes.
      "( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) CRATE1 < 1 0 0 0 > < 0 -1 0 0 > 0 1 1",
      // 20 and 23 tokens.
      "( 480 1088 928 ) ( 480 1089 928 ) ( 480 1088 929 ) OUT_WALL4B 0 32 0 1",
      "( 480 1088 928 ) ( 480 1089 928 ) ( 480 1088 929 ) OUT_WALL4B 0 32 0 1 1 0 0",
      // 24 tokens, but no Quake 2 surface flags at the end.
      "( 480 1088 928 ) ( 480 1089 928 ) ( 480 1088 929 ) OUT_WALL4B 0 32 0 1 1 0 0 x",
  };
  for (const std::string& line : lines) {
    const auto [text, at] = failure(worldspawn("{\n\t " + line + "  \t\n}\n"));
    EXPECT_EQ(text, "Unexpected face data: " + line);
    EXPECT_EQ(at, 4u);
  }
}

TEST_F(MapReaderTest, UnexpectedLinesInEntityAndBrush) {
  EXPECT_EQ(failure(worldspawn("  junk here\n")).first, "Unexpected entity data: junk here");
  // A plane line in an entity, outside any brush (first in a block at file
  // level, it would open a bare brush).
  EXPECT_EQ(failure(worldspawn("( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) A [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n")),
            std::make_pair(std::string("Unexpected entity data: ( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) A "
                                       "[ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1"),
                           std::uint64_t{3}));
  EXPECT_EQ(failure(worldspawn("{\n\"key\" \"value\"\n}\n")),
            std::make_pair(std::string("Unexpected face data: \"key\" \"value\""), std::uint64_t{4}));
}

TEST_F(MapReaderTest, NumberTokenThatIsNoNumberIsConversionFailure) {
  const auto [text, at] = failure<ConversionError>(worldspawn(
      "{\n( -64 64 64 ) ( 64 abc 64 ) ( 64 -64 64 ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n}\n"));
  EXPECT_EQ(text, "could not convert string to float: 'abc'");
  EXPECT_EQ(at, 4u);
  // The points are read before the texture axes, in token order.
  EXPECT_EQ(failure<ConversionError>(worldspawn("{\n( -64 64 64 ) ( 64 64 64 ) ( 64 -64 x ) "
                                                "CRATE1 [ y 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n}\n"))
                .first,
            "could not convert string to float: 'x'");
}

TEST_F(MapReaderTest, NonFiniteNumbersInPointsAndTextureValuesAreRefused) {
  struct Case {
    std::string line;
    std::string text;
  };
  const std::vector<Case> cases{
      {"( -64 64 64 ) ( 64 nan 64 ) ( 64 -64 64 ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1",
       "could not convert string to float: 'nan'"},
      {"( -64 64 64 ) ( 64 64 64 ) ( 64 -64 1e999 ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1",
       "number out of range: '1e999'"},
      {"( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) CRATE1 [ inf 0 0 0 ] [ 0 -1 0 0 ] 0 1 1",
       "could not convert string to float: 'inf'"},
      {"( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) CRATE1 [ 1 0 0 NaN ] [ 0 -1 0 0 ] 0 1 1",
       "could not convert string to float: 'NaN'"},
      {"( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] -Infinity 1 1",
       "could not convert string to float: '-Infinity'"},
      {"( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 -1e400",
       "number out of range: '-1e400'"},
      {"( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) CRATE1 0 0 inf 1 1",
       "could not convert string to float: 'inf'"},
  };
  for (const Case& c : cases) {
    const auto [text, at] = failure<ConversionError>(worldspawn("{\n" + c.line + "\n}\n"));
    EXPECT_EQ(text, c.text) << c.line;
    EXPECT_EQ(at, 4u) << c.line;
  }
}

TEST_F(MapReaderTest, KeyValueLinesWithTooManyOrTooFewQuotes) {
  EXPECT_EQ(failure(worldspawn("\"a\" \"b\" \"c\"\n")).first,
            "Invalid keyvalue: ['', 'a', ' ', 'b', ' ', 'c', ''].");
  // A piece with a single quote is shown in double quotes; backslash and tab escaped.
  EXPECT_EQ(failure(worldspawn("\"it's\"\t\"C:\\maps\" \"x\"\n")).first,
            "Invalid keyvalue: ['', \"it's\", '\\t', 'C:\\\\maps', ' ', 'x', ''].");
  // Five quotes are one too many; four with text after the last are not.
  EXPECT_EQ(failure(worldspawn("\"a\" \"b\" \"\n")).first,
            "Invalid keyvalue: ['', 'a', ' ', 'b', ' ', ''].");
  EXPECT_EQ(read("{\n\"classname\" \"worldspawn\"\n\"k\" \"v\" x\n}\n")->scene.properties.at("k"), "v");
  const auto [text, at] = failure(worldspawn("\"message\" hello\n"));
  EXPECT_NE(text.find("\"message\" hello"), std::string::npos) << text;
  EXPECT_EQ(at, 3u);
}

TEST_F(MapReaderTest, KeyValuePairsAreTrimmedAndLaterKeysReplace) {
  const auto reader = read(
      "{\n\"classname\" \"worldspawn\"\n\" message \" \"  one \"\n\"message\" \"two\"\n"
      "\"open\" \"ended\n}\n"
      "{\n\"origin\" \"1 2 3\"\n\"classname\" \"info_null\"\n}\n");
  EXPECT_EQ(reader->scene.properties.at("message"), "two");
  EXPECT_EQ(reader->scene.properties.at("open"), "ended");
  ASSERT_EQ(reader->scene.entities.size(), 1u);
  EXPECT_EQ(reader->scene.entities[0].classname, "info_null");
  EXPECT_EQ(reader->scene.entities[0].properties.at("origin"), "1 2 3");
}

// The "wad" key names the packages only once the entity is known to be the
// worldspawn.
TEST_F(MapReaderTest, WadKeyCountsOnlyAfterWorldspawnClassname) {
  const std::string wad = "\"wad\" \"C:\\half-life\\none.wad;packages/pack.wad;\"\n";
  // Another entity's "wad" key, or one ahead of the class name, changes nothing.
  read("{\n" + wad + "\"classname\" \"worldspawn\"\n}\n");
  read("{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"func_wall\"\n" + wad + "}\n");
  EXPECT_TRUE(textures_.level_packages.empty());
  // Once the worldspawn is known, the key names the packages, split at ';'.
  const auto reader = read("{\n\"classname\" \"worldspawn\"\n" + wad + "}\n");
  EXPECT_EQ(reader->scene.properties.at("wad"), "C:\\half-life\\none.wad;packages/pack.wad;");
  EXPECT_EQ(textures_.level_packages,
            (std::vector<std::string>{"C:\\half-life\\none.wad", "packages/pack.wad", ""}));
}

// The package of the key is searched by the file reader: it lies outside the
// input folder, so only the key can make it found.
TEST(MapFileReader, WadKeyOfTheWorldNamesThePackagesSearched) {
  test::ScratchDir folder;
  test::wadkit::LumpFixture lump;
  lump.name = "INPACK";
  lump.width = 32;
  folder.write("packages/pack.wad", test::wadkit::wad_bytes({lump}));
  std::string brush = kCubeBrush;
  for (std::size_t at; (at = brush.find("CRATE1")) != std::string::npos;) brush.replace(at, 6, "INPACK");
  folder.write("in/level.map", "{\n\"classname\" \"worldspawn\"\n\"wad\" \"" +
                                   folder.text("packages/none.wad") + ";" +
                                   folder.text("packages/pack.wad") + ";\"\n" + brush + "}\n");
  fs::create_directories(folder.path() / "out");
  const MapReader reader(folder.text("in/level.map"), folder.text("out"), WadSettings{}, LogSink{});
  EXPECT_TRUE(folder.exists("out/INPACK.bmp"));
  EXPECT_FALSE(reader.level.tally.missing_textures);
  EXPECT_EQ(reader.level.mesh.allfaces.size(), 12u);
}

// One run names every texture found nowhere: reading goes on past the first,
// each missing one is warned about, and then the first stops the reading at
// its own line, ahead of a failure met later in the file.
TEST_F(MapReaderTest, EveryMissingTextureIsWarnedAboutBeforeTheFirstStops) {
  std::string brush = kCubeBrush;
  brush.replace(brush.find("CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ]"), 6, "GONE_A");
  brush.replace(brush.rfind("CRATE1"), 6, "GONE_B");
  for (const std::string& tail : {std::string(), std::string("{\nnot an entity line\n}\n")}) {
    textures_.provided.clear();
    const auto [text, line] = failure<MissingTextureException>(worldspawn(brush) + tail);
    EXPECT_EQ(text, "Could not find texture GONE_A");
    EXPECT_EQ(line, 5u);  // the first plane line
    EXPECT_EQ(textures_.provided, (std::vector<std::string>{"GONE_A", "CRATE1", "GONE_B"}));
  }
}

TEST_F(MapReaderTest, BlankLinesAreSkippedAtEveryLevel) {
  const std::string cube = with_line_before_third_plane("\n   ");
  const auto reader = read("\n{\n\n\"classname\" \"worldspawn\"\n\n" + cube + "\n}\n\n\n" +
                           "{\n\"classname\" \"func_door\"\n\n" + cube + "}\n");
  EXPECT_EQ(reader->level.mesh.allfaces.size(), 24u);
  ASSERT_EQ(reader->scene.entities.size(), 1u);
  EXPECT_EQ(reader->scene.entities[0].brushes.size(), 1u);
  // The world's brush list, followed by the door's brush.
  EXPECT_EQ(reader->scene.brushes.size(), 2u);
}

TEST_F(MapReaderTest, CommentsAndUnclosedEntityAtEndOfFile) {
  const std::string cube = with_line_before_third_plane("  // a comment inside a brush");
  const auto reader = read("// file comment\nstray text\n{\n// entity comment\n"
                           "\"classname\" \"worldspawn\"\n" + cube);
  EXPECT_EQ(reader->level.mesh.allfaces.size(), 12u);
}

TEST_F(MapReaderTest, EmptyBrushAndEntityWithoutBrushesGiveNothing) {
  const auto reader = read(worldspawn("{\n}\n") + "{\n\"classname\" \"light\"\n}\n");
  EXPECT_TRUE(reader->level.mesh.allfaces.empty());
  EXPECT_TRUE(reader->level.mesh.allpolypoints.empty());
  EXPECT_TRUE(reader->level.mesh.normals.empty());
  ASSERT_EQ(reader->scene.brushes.size(), 1u);
  EXPECT_TRUE(reader->scene.brushes[0]->faces.empty());
}

TEST_F(MapReaderTest, PlaneTouchingNothingIsUhOh) {
  std::string cube = kCubeBrush;
  // Parallel to the top face, 64 units farther out.
  cube.insert(cube.find("}"),
              "( -64 64 128 ) ( 64 64 128 ) ( 64 -64 128 ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n");
  // Reported at the brush's closing line.
  EXPECT_EQ(failure(worldspawn(cube)), std::make_pair(std::string("uh oh"), std::uint64_t{12}));
  // A brush cut short by the end of the file is reported at its opening line.
  cube.erase(cube.rfind("}"));
  EXPECT_EQ(failure("{\n\"classname\" \"worldspawn\"\n" + cube),
            std::make_pair(std::string("uh oh"), std::uint64_t{4}));
}

TEST_F(MapReaderTest, ToolFacesAreBuiltButNotTakenIn) {
  std::string cube = kCubeBrush;
  const auto at = cube.find("CRATE1", cube.find("( 64 -64 -64 )"));
  cube.replace(at, 6, "Clip");
  const auto reader = read(worldspawn(cube));
  ASSERT_EQ(reader->scene.brushes[0]->faces.size(), 6u);
  EXPECT_EQ(reader->scene.brushes[0]->faces[1].texture.name, "Clip");
  EXPECT_EQ(reader->scene.brushes[0]->faces[1].texture.width, 16);
  EXPECT_EQ(reader->level.mesh.allfaces.size(), 10u);
  EXPECT_EQ(reader->level.mesh.allpolypoints.size(), 20u);
  EXPECT_EQ(reader->level.mesh.texture_names, std::vector<std::string>{"CRATE1"});
  // A tool texture is asked for like any other; the provider leaves it alone.
  EXPECT_EQ(textures_.provided, (std::vector<std::string>{"CRATE1", "Clip"}));
}

// The cube of kCubeBrush with its first `standard` plane lines in the
// standard form (shift x, shift y, rotation, scales after the name). The
// cube's Valve axes are those the standard projection gives every face.
std::string cube_with_standard_lines(std::size_t standard, const std::string& fields = "0 0 0 1 1") {
  std::string cube = kCubeBrush;
  std::size_t at = 0;
  for (std::size_t line = 0; line < standard; ++line) {
    at = cube.find('[', at);
    const std::size_t end = cube.find('\n', at);
    cube.replace(at, end - at, fields);
  }
  return cube;
}

std::vector<Vector3D> texture_coordinates(const MapReader& reader) {
  std::vector<Vector3D> out;
  for (const MeshCorner& corner : reader.level.mesh.allpolypoints) out.push_back(corner.t);
  return out;
}

TEST_F(MapReaderTest, StandardLinesGetTheirAxesFromPlaneAndMixWithValveLines) {
  const std::vector<Vector3D> valve = texture_coordinates(*read(worldspawn(kCubeBrush)));
  for (const std::size_t standard : {std::size_t{6}, std::size_t{3}}) {
    const auto reader = read(worldspawn(cube_with_standard_lines(standard)));
    EXPECT_EQ(texture_coordinates(*reader), valve) << standard << " standard lines";
    EXPECT_EQ(reader->level.mesh.allfaces.size(), 12u);
  }
}

TEST_F(MapReaderTest, StandardLineFieldsAndZeroScalesReadAsOne) {
  const auto reader = read(worldspawn(cube_with_standard_lines(1, "8 -16 90 0 2")));
  const TextureRecord& top = reader->scene.brushes[0]->faces[0].texture;
  EXPECT_EQ(top.shiftx, 8);
  EXPECT_EQ(top.shifty, -16);
  EXPECT_EQ(top.angle, 90);
  EXPECT_EQ(top.scalex, 1) << "a stored scale of 0 reads as 1";
  EXPECT_EQ(top.scaley, 2);
  // A floor turned by 90 degrees.
  EXPECT_EQ(Vector3D(top.rightaxis), Vector3D(0, 1, 0));
  EXPECT_EQ(Vector3D(top.downaxis), Vector3D(1, 0, 0));
  for (const PolyPoint& corner : reader->scene.brushes[0]->faces[0].polypoints) {
    if (corner.v == Vector3D(64, -64, 64)) {  // u = -64/64 + 8/64, v = 64/64/2 - 16/64
      EXPECT_EQ(corner.t, Vector3D(-0.875, -0.25, 0));
    }
  }

  // Valve lines read a zero scale as 1 too.
  std::string cube = kCubeBrush;
  cube.replace(cube.find("0 1 1\n"), 6, "0 0 0\n");
  const auto zero = read(worldspawn(cube));
  EXPECT_EQ(zero->scene.brushes[0]->faces[0].texture.scalex, 1);
  EXPECT_EQ(zero->scene.brushes[0]->faces[0].texture.scaley, 1);
  EXPECT_EQ(texture_coordinates(*zero), texture_coordinates(*read(worldspawn(kCubeBrush))));
}

// Other games' editors write lines and blocks this program cannot read: the
// user is told what the file is, at the line where it shows.
TEST_F(MapReaderTest, OtherGamesFormsAreNamed) {
  const std::string path = "level.map";
  const std::string top = "( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) CRATE1 ";
  const struct {
    std::string line;
    std::string text;  // after the path
  } cases[] = {
      {top + "0 0 0 1 1 0 0 0", " is a Quake 2 map, which this program cannot read."},
      {top + "0 0 0 1 1 134217728 16 -5", " is a Quake 2 map, which this program cannot read."},
      {top + "[ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1 1 0 0",
       " is a Quake 2 map, which this program cannot read."},
      {top + "0 0 0 1 1 0.5", " is a Hexen II map, which this program cannot read."},
      {top + "0 0 0 1 1 //TX1",
       " uses QuArK's texture alignment (a \"//TX\" mark after a plane line), which this program "
       "cannot read."},
      {"patchDef2", " holds a patch (\"patchDef2\"), which this program cannot read."},
      {"patchDef3 {", " holds a patch (\"patchDef3\"), which this program cannot read."},
      {"terrainDef", " holds a terrain block (\"terrainDef\"), which this program cannot read."},
      {"brushDef",
       " holds a brush in brush-primitive form (\"brushDef\"), which this program cannot read."},
      {"brushDef3",
       " holds a brush in brush-primitive form (\"brushDef3\"), which this program cannot read."},
  };
  for (const auto& c : cases) {
    const auto [text, at] =
        failure<InvalidFormatException>(worldspawn(with_line_before_third_plane(c.line)));
    EXPECT_EQ(text, path + c.text) << c.line;
    EXPECT_EQ(at, 7u) << c.line;
  }
  // A block keyword where an entity's lines are expected, and a bare patch.
  EXPECT_EQ(failure<InvalidFormatException>(worldspawn("patchDef2\n")).first,
            path + " holds a patch (\"patchDef2\"), which this program cannot read.");
  EXPECT_EQ(failure<InvalidFormatException>("// brush 0\n{\n\npatchDef2\n{\n"),
            std::make_pair(path + " holds a patch (\"patchDef2\"), which this program cannot read.",
                           std::uint64_t{4}));
}

// Brushes copied out of an editor stand at file level with no entity around
// them; they are brushes of the world.
TEST_F(MapReaderTest, BareBrushesAreWorldBrushes) {
  const auto bare = read("// brush 0\n" + std::string(kCubeBrush + 1) + "// brush 1\n{\n\n// c\n" +
                         cube_with_standard_lines(6).substr(3));
  EXPECT_EQ(bare->scene.brushes.size(), 2u);
  EXPECT_TRUE(bare->scene.entities.empty());
  EXPECT_TRUE(bare->scene.properties.empty());
  EXPECT_EQ(bare->level.mesh.allfaces.size(), 24u);

  // Beside entities, in either order.
  const auto mixed = read(std::string(kCubeBrush) + worldspawn(kCubeBrush) +
                          "{\n\"classname\" \"func_wall\"\n" + kCubeBrush + "}\n" + kCubeBrush);
  EXPECT_EQ(mixed->level.mesh.allfaces.size(), 48u);
  EXPECT_EQ(mixed->scene.entities.size(), 1u);
  EXPECT_EQ(mixed->scene.properties.at("classname"), "worldspawn");
}

// The first brush of TrenchBroom's mixed-format sample is a 128 x 128 x 32
// box turned by 30 degrees about z, in standard lines with the rotation 30 on
// its top and bottom and a scale of cos 30 on its sides. With the turn in the
// compile tools' sense, its corners land on whole texture repeats.
TEST_F(MapReaderTest, RotatedBoxOfTheMixedFormatSampleLandsOnWholeRepeats) {
  const fs::path level = test::samples_dir() / "map" / "trenchbroom_mixedFormats.map";
  if (!test::samples_present(level)) return;
  test::ScratchDir out;
  const MapReader reader(level.string(), out.text(), WadSettings{}, LogSink{});
  ASSERT_EQ(reader.scene.brushes.size(), 2u);
  const auto& box = reader.scene.brushes[0]->faces;
  ASSERT_EQ(box.size(), 6u);
  for (const std::size_t cap : {std::size_t{2}, std::size_t{3}}) {
    ASSERT_EQ(box[cap].polypoints.size(), 4u);
    for (const PolyPoint& corner : box[cap].polypoints) {
      EXPECT_NEAR(std::fabs(corner.t.x()), 4.0, 1e-9) << cap;
      EXPECT_NEAR(std::fabs(corner.t.y()), 4.0, 1e-9) << cap;
    }
  }
  for (const std::size_t side : {0, 1, 4, 5}) {
    for (const PolyPoint& corner : box[side].polypoints) {
      EXPECT_NEAR(corner.t.x(), std::round(corner.t.x()), 1e-5) << side;
      EXPECT_NEAR(corner.t.y(), std::round(corner.t.y()), 1e-5) << side;
    }
  }
  // The box is all "skip"; the second brush, in Valve lines, is converted.
  EXPECT_EQ(reader.level.mesh.allfaces.size(), 12u);
}

// Four sides meeting in one apex: every side face collects the apex once
// for each triple of side planes. At a non-integer apex those triples give
// positions that differ in their last bits; they are welded into one.
TEST_F(MapReaderTest, FourSidedPyramidConverts) {
  for (const std::string apex : {"0 0 64", "-14.6 13.9 75.8"}) {
    std::string brush = R"(
{
( -64 -64 0 ) ( 64 -64 0 ) ( 64 64 0 ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1
( @ ) ( -64 -64 0 ) ( -64 64 0 ) CRATE1 [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1
( @ ) ( -64 64 0 ) ( 64 64 0 ) CRATE1 [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1
( @ ) ( 64 64 0 ) ( 64 -64 0 ) CRATE1 [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1
( @ ) ( 64 -64 0 ) ( -64 -64 0 ) CRATE1 [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1
}
)";
    for (std::size_t at; (at = brush.find('@')) != std::string::npos;) brush.replace(at, 1, apex);
    const auto reader = read(worldspawn(brush));
    EXPECT_EQ(reader->level.mesh.allfaces.size(), 6u) << apex;
    const NormalMap vn_map = reader->level.mesh.vn_map();
    ASSERT_EQ(vn_map.size(), 5u) << apex;
    // Each side face holds three corners at the apex.
    for (const auto& [position, normals] : vn_map)
      EXPECT_EQ(normals.size(), position.z() == 0 ? 3u : 12u) << apex;
  }
}

// A level of many brushes is rebuilt on two threads, and carried out in parts
// of a few hundred brushes; a small one brush after brush on one. Either way
// the mesh and every failure, with its place, are as from reading brush after
// brush. The levels: a worldspawn of `count` cubes (nine lines each, brush k
// opening at line 4 + 9k), some replaced by a faulty brush of nine lines too.
std::string many_cubes(std::size_t count, const std::map<std::size_t, std::string>& replaced) {
  std::string body;
  for (std::size_t k = 0; k < count; ++k) {
    const auto faulty = replaced.find(k);
    body += faulty == replaced.end() ? std::string(kCubeBrush) : faulty->second;
  }
  return worldspawn(body);
}
std::uint64_t first_plane_line(std::size_t k) { return 5 + 9 * k; }
std::uint64_t closing_line(std::size_t k) { return 11 + 9 * k; }

// The brush with its plane line number `plane` (from 0) replaced.
std::string cube_with_plane(std::size_t plane, const std::string& line,
                            std::string cube = kCubeBrush) {
  std::size_t start = cube.find('(');
  for (std::size_t i = 0; i < plane; ++i) start = cube.find('(', cube.find('\n', start));
  return cube.replace(start, cube.find('\n', start) - start, line);
}
// Open below: the bottom plane is moved above the top, so "uh oh".
const std::string kOpenCube = cube_with_plane(
    1, "( -64 64 128 ) ( 64 64 128 ) ( 64 -64 128 ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1");
const std::string kJunkCube = cube_with_plane(2, "( 1 2 3 ) junk");
const std::string kMissingCube = cube_with_plane(
    0, "( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) NOPE [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1");
// Its texture is registered before the reading fails on its third line.
const std::string kMissingThenJunkCube = cube_with_plane(2, "( 1 2 3 ) junk", kMissingCube);
// Its second plane's points lie on one line: no plane, reading stops there,
// before the junk on its fourth line.
const std::string kFlatPlaneThenJunkCube = cube_with_plane(
    1, "( 0 0 0 ) ( 1 1 1 ) ( 2 2 2 ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1",
    cube_with_plane(3, "( 1 2 3 ) junk"));

TEST_F(MapReaderTest, LargeAndSmallLevelsFailAsBrushAfterBrush) {
  struct Case {
    std::size_t count;
    std::map<std::size_t, std::string> replaced;
    std::string text;
    std::uint64_t line;
  };
  const std::string junk = "Unexpected face data: ( 1 2 3 ) junk";
  const std::string missing = "Could not find texture NOPE";
  // Brushes are built and taken in by batches of 256.
  const std::vector<Case> cases = {
      // In the sixth batch, with junk in the seventh; in the fifth, the
      // seventh and the first.
      {1600, {{1300, kOpenCube}, {1590, kJunkCube}}, "uh oh", closing_line(1300)},
      {1600, {{1100, kMissingCube}}, missing, first_plane_line(1100)},
      {1600, {{1590, kJunkCube}}, junk, first_plane_line(1590) + 2},
      {1600, {{40, kMissingThenJunkCube}, {1590, kJunkCube}}, missing, first_plane_line(40)},
      // In the third batch, the last.
      {600, {{550, kOpenCube}, {590, kJunkCube}}, "uh oh", closing_line(550)},
      {600, {{560, kMissingCube}, {570, kJunkCube}}, missing, first_plane_line(560)},
      {600, {{580, kMissingThenJunkCube}}, missing, first_plane_line(580)},
      {600, {{590, kJunkCube}}, junk, first_plane_line(590) + 2},
      {600, {{530, kOpenCube}}, "uh oh", closing_line(530)},
      // In the first batch, taken in before the junk further on is read.
      {600, {{10, kOpenCube}, {520, kJunkCube}}, "uh oh", closing_line(10)},
      {600, {{10, kMissingCube}, {520, kOpenCube}}, missing, first_plane_line(10)},
      // In one batch.
      {20, {{5, kOpenCube}, {15, kJunkCube}}, "uh oh", closing_line(5)},
      {20, {{5, kFlatPlaneThenJunkCube}, {15, kMissingCube}}, "float division by zero",
       first_plane_line(5) + 1},
      {600, {{300, kFlatPlaneThenJunkCube}, {310, kMissingCube}}, "float division by zero",
       first_plane_line(300) + 1},
      {600, {{290, kMissingCube}, {300, kFlatPlaneThenJunkCube}}, missing, first_plane_line(290)},
      {20, {{5, kMissingThenJunkCube}}, missing, first_plane_line(5)},
      {20, {{15, kJunkCube}}, junk, first_plane_line(15) + 2},
  };
  WorkerPool pool(4);
  for (const Case& c : cases) {
    std::string brushes;
    for (const auto& [k, faulty] : c.replaced) brushes += " " + std::to_string(k);
    const std::string level = many_cubes(c.count, c.replaced);
    EXPECT_EQ(failure(level), std::make_pair(c.text, c.line))
        << c.count << " cubes, faulty:" << brushes;
    EXPECT_EQ(failure(level, &pool), std::make_pair(c.text, c.line))
        << c.count << " cubes built by a pool, faulty:" << brushes;
  }
}

TEST_F(MapReaderTest, LargeLevelGivesTheSameMeshWithOrWithoutFaceRecordsOnAnyThreads) {
  const std::string level = many_cubes(700, {});
  const auto whole = read(level);
  WorkerPool pool(3);
  ParseSettings settings("level.map");
  settings.map_scene = MapScene::without_faces;
  settings.pool = &pool;
  const Level lean = parse_map(level, textures_, settings);

  ASSERT_EQ(whole->level.mesh.allfaces.size(), 700u * 12u);
  ASSERT_EQ(lean.mesh.allfaces.size(), whole->level.mesh.allfaces.size());
  ASSERT_EQ(lean.mesh.allpolypoints.size(), whole->level.mesh.allpolypoints.size());
  for (std::size_t i = 0; i < whole->level.mesh.allpolypoints.size(); ++i) {
    const MeshCorner& a = whole->level.mesh.allpolypoints[i];
    const MeshCorner& b = lean.mesh.allpolypoints[i];
    ASSERT_TRUE(a.v == b.v && a.t == b.t && a.n == b.n) << "corner " << i;
  }
  for (std::size_t i = 0; i < whole->level.mesh.allfaces.size(); ++i)
    ASSERT_TRUE(whole->level.mesh.allfaces[i].corners == lean.mesh.allfaces[i].corners &&
                whole->level.mesh.allfaces[i].texture == lean.mesh.allfaces[i].texture)
        << "triangle " << i;
  EXPECT_EQ(lean.mesh.normals, whole->level.mesh.normals);

  ASSERT_EQ(whole->scene.brushes.size(), 700u);
  ASSERT_EQ(map_scene(lean).brushes.size(), 700u);
  EXPECT_EQ(whole->scene.brushes[699]->faces.size(), 6u);
  EXPECT_TRUE(map_scene(lean).brushes[699]->faces.empty());
}

// faces_from_planes precomputes per-plane data; its corners must be exactly
// those of the plain triple loop over intersection_3planes and
// is_vertex_outside, with the same welding.
TEST(MapFacesFromPlanes, SameCornersAsThePlainTripleLoop) {
  // A 40-sided prism with non-integer corners, cut by two slanted planes.
  std::vector<Plane> planes;
  TextureRecord texture;
  texture.name = "T";
  texture.rightaxis = {1, 0, 0};
  texture.downaxis = {0, 0, -1};
  texture.scalex = texture.scaley = 1;
  texture.width = texture.height = 64;
  const int sides = 40;
  const auto ring = [&](int k, double z) {
    const double a = 2 * 3.141592653589793 * k / sides;
    return Vector3D(100.3 * std::cos(a) + 0.7, 100.3 * std::sin(a) - 1.1, z);
  };
  for (int k = 0; k < sides; ++k)  // clockwise as seen from outside
    planes.emplace_back(std::vector<Vector3D>{ring(k, 10), ring(k + 1, 10), ring(k + 1, -10)}, texture);
  planes.emplace_back(std::vector<Vector3D>{{0, 10, 31.5}, {10, 0, 33.25}, {0, 0, 30.5}}, texture);
  planes.emplace_back(std::vector<Vector3D>{{10, 0, -29.5}, {0, 10, -31.75}, {0, 0, -30.5}}, texture);

  std::vector<std::vector<Vector3D>> collectors(planes.size());
  std::vector<Vector3D> kept;
  for (std::size_t i = 0; i < planes.size(); ++i)
    for (std::size_t j = i + 1; j < planes.size(); ++j)
      for (std::size_t k = j + 1; k < planes.size(); ++k) {
        const auto p = intersection_3planes(planes[i], planes[j], planes[k]);
        if (!p || map::is_vertex_outside(*p, planes)) continue;
        Vector3D corner = *p;
        const auto near = [&](const Vector3D& c) {
          return std::fabs(c.x() - p->x()) <= 1e-6 && std::fabs(c.y() - p->y()) <= 1e-6 &&
                 std::fabs(c.z() - p->z()) <= 1e-6;
        };
        const auto twin = std::find_if(kept.begin(), kept.end(), near);
        if (twin == kept.end()) kept.push_back(corner);
        else corner = *twin;
        for (const std::size_t m : {i, j, k}) collectors[m].push_back(corner);
      }

  const std::vector<map::Face> faces = map::faces_from_planes(planes);
  ASSERT_EQ(faces.size(), planes.size());
  for (std::size_t m = 0; m < planes.size(); ++m) {
    const map::Face expected(collectors[m], planes[m].texture, planes[m].normal);
    EXPECT_EQ(faces[m].vertices, expected.vertices) << "face " << m;
  }
  EXPECT_EQ(faces[sides].vertices.size(), std::size_t{sides});
}

// A stage between building and taking in sees every brush with its planes
// and its faces' corners ordered, tool faces among them, and what it makes
// of a face's polygons is what is cut into triangles and taken in.
TEST_F(MapReaderTest, FacePassSeesEveryBuiltBrushAndReplacesPolygons) {
  std::string clip_cube = kCubeBrush;
  clip_cube.replace(clip_cube.find("CRATE1", clip_cube.find("( 64 -64 -64 )")), 6, "ORIGIN");
  const std::string level = worldspawn(std::string(kCubeBrush) + clip_cube);
  std::size_t seen = 0;
  ParseSettings settings("level.map");
  settings.map_face_pass = [&](std::vector<map::BrushRecord>& brushes) {
    seen = brushes.size();
    ASSERT_EQ(brushes.size(), 2u);
    const map::BrushRecord& tool = brushes[1];
    ASSERT_EQ(tool.planes.size(), 6u);
    EXPECT_EQ(tool.planes[1].texture.name, "ORIGIN");
    EXPECT_EQ(tool.planes[1].texture.width, 16) << "not sized yet";
    EXPECT_EQ(tool.geometry.corner_ends[1] - tool.geometry.corner_begin(1), 4u)
        << "the tool face is built";
    map::BrushGeometry& first = brushes[0].geometry;
    // The top face (z = 64) in two halves, the bottom face left out.
    map::set_face_polygons(first, 0,
                           {{{-64, 64, 64}, {0, 64, 64}, {0, -64, 64}, {-64, -64, 64}},
                            {{0, 64, 64}, {64, 64, 64}, {64, -64, 64}, {0, -64, 64}}});
    map::set_face_polygons(first, 1, {});
  };
  const Level passed = parse_map(level, textures_, settings);
  EXPECT_EQ(seen, 2u);
  const MeshStore& mesh = passed.mesh;
  // First cube: 2 + 2 triangles on top, none below, 8 on the sides; the
  // second cube without its ORIGIN face: 10.
  EXPECT_EQ(mesh.allfaces.size(), 4u + 8u + 10u);
  EXPECT_EQ(mesh.allpolypoints.size(), 8u + 16u + 20u);
  EXPECT_EQ(passed.tally.tool_faces, 1u);
  // The top face's corners hold one normal record, its halves' triangles
  // only corners of their own half.
  for (std::size_t c = 0; c < 8; ++c) EXPECT_EQ(mesh.allpolypoints[c].n, 0u);
  for (std::size_t t = 0; t < 4; ++t)
    for (int k = 0; k < 3; ++k) {
      const double x = mesh.corner(mesh.allfaces[t], k).v.x();
      EXPECT_TRUE(t < 2 ? x <= 0 : x >= 0) << "triangle " << t;
    }
  // The brush records keep the polygons' corners one after another.
  EXPECT_EQ(map_scene(passed).brushes[0]->faces[0].vertices.size(), 8u);
  EXPECT_TRUE(map_scene(passed).brushes[0]->faces[1].vertices.empty());
}

}  // namespace
}  // namespace quarvel
