/*
 * Feeds short OBJ texts to ObjReader and checks the level it builds: corners, triangles,
 * materials, normal lookups and the wording of failures. The fixture's read() joins the text to an
 * in-memory texture store and a sink that appends to the fixture's log, and expect_failure() goes
 * through the same read() where parsing has to throw. Parsing is done by the reader's constructor,
 * so a test holds either a finished level or an exception. GoogleTest builds a new fixture for
 * each test, so textures and log start fresh there, while several reads inside one test share
 * them.
 */
#include "formats/obj_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "formats/parse_level.hpp"
#include "support/failure_check.hpp"
#include "support/scratch_dir.hpp"

namespace quarvel {
namespace {

// Four positions of a square, with texture coordinates and normals, as the
// head of most fixtures.
constexpr const char* kSquareLists = R"(v 0 0 0
v 64 0 0
v 64 64 0
v 0 64 0
vt 0 0 0
vt 1 0 0
vt 1 1 0
vt 0 1 0
vn 0 0 1
vn 0 0 1
vn 0 0 1
vn 0 0 1
)";

// A level parsed from its text, with textures held in memory and the log
// lines kept.
class ObjReading : public ::testing::Test {
 protected:
  MemoryTextures textures;
  std::vector<std::string> log;  // "<kind>: <text>", a failure shown after " | "

  // These three names are the ones the store is given, each 16 by 16. A test that needs a missing
  // texture simply uses another name, such as GONE.
  void SetUp() override {
    for (const char* name : {"CRATE", "{fence", "METAL"}) textures.add(name, 16, 16);
  }

  std::unique_ptr<ObjReader> read(const std::string& text) {
    // The sink captures this, so it must not be called once the fixture is gone. Readers are held
    // by locals of the test body, which end before the fixture does.
    const LogSink sink([this](LogKind kind, const std::string& line, const std::exception* e) {
      const char* kinds[] = {"INFO", "WARNING", "ERROR"};
      // The kind serves as an index into kinds, so the values of LogKind have to run 0, 1, 2 in
      // the order of that array. A further kind needs its own entry, or the access runs past the
      // end.
      log.push_back(std::string(kinds[static_cast<int>(kind)]) + ": " + line +
                    (e ? std::string(" | ") + e->what() : std::string()));
    });
    // The name "level.obj" merely accompanies the text; no file of that name is written for these
    // tests.
    return std::make_unique<ObjReader>(text, "level.obj", textures, sink);
  }

  void expect_failure(const std::string& text, const test::ExpectedFailure& expected) {
    // EXPECT rather than ASSERT lets a table of cases run on after a mismatch, and the streamed
    // text shows which input it was.
    EXPECT_TRUE(test::fails_as([&] { read(text); }, expected)) << text;
  }
};

TEST_F(ObjReading, SquareBecomesTwoTrianglesOfTheLinesOwnCorners) {
  const auto r = read(std::string(kSquareLists) + "usemtl CRATE\nf 1/1/1 2/2/2 3/3/3 4/4/4\n");
  ASSERT_EQ(r->level.mesh.allfaces.size(), 2u);
  // Two triangles have six corner slots between them, yet four corners are stored: the triangles
  // refer to the polygon line's corners by index and share two of them.
  ASSERT_EQ(r->level.mesh.allpolypoints.size(), 4u);
  for (const MeshTriangle& triangle : r->level.mesh.allfaces) {
    EXPECT_EQ(r->level.mesh.texture_of(triangle), "CRATE");
    for (const MeshIndex corner : triangle.corners) EXPECT_LT(corner, 4u);
  }
  // Corners take their entries from the lists as read.
  EXPECT_EQ(r->level.mesh.allpolypoints[2].v, Vector3D(64, 64, 0));
  EXPECT_EQ(r->level.mesh.allpolypoints[2].t, Vector3D(1, 1, 0));
  // The corner's normal is compared with the entry of normalcoords at 2, since reference 3 in the
  // file counts from 1.
  EXPECT_EQ(r->level.mesh.allpolypoints[2].n, r->normalcoords[2]);
  EXPECT_FALSE(r->level.tally.missing_textures);
  EXPECT_EQ(textures.provided, std::vector<std::string>{"CRATE"});
}

TEST_F(ObjReading, ToolMaterialInAnyCaseAddsNothing) {
  const auto r = read(std::string(kSquareLists) +
                      "usemtl CLIP\nf 1/1/1 2/2/2 3/3/3\n"
                      "usemtl Sky\nf 1/1/1 2/2/2 3/3/3\n"
                      "usemtl aaaTrigger\nf 1/1/1 2/2/2 3/3/3 4/4/4\n");
  // The polygon lines under tool materials leave no triangles, corners or normal entries, so
  // nothing has to be removed afterwards.
  EXPECT_TRUE(r->level.mesh.allfaces.empty());
  EXPECT_TRUE(r->level.mesh.allpolypoints.empty());
  EXPECT_TRUE(r->level.mesh.vn_map().empty());
  // Tool names are still recorded, in the spelling of the file. None of them is in the texture
  // store, yet the missing flag stays clear.
  EXPECT_EQ(r->checked, (std::vector<std::string>{"CLIP", "Sky", "aaaTrigger"}));
  EXPECT_FALSE(r->level.tally.missing_textures);
}

TEST_F(ObjReading, EveryCornerAddsItsNormalWithoutIdentityTest) {
  // Three corners at (0,0,0) naming normal line 1, over two polygon lines.
  const auto r = read(std::string(kSquareLists) +
                      "vn 1 0 0\n"
                      "usemtl CRATE\n"
                      "f 1/1/1 2/2/2 3/3/3\n"
                      "f 1/1/1 3/3/3 4/4/4\n"
                      "f 1/1/5 4/4/4 2/2/2\n");
  // The lookup goes by position value, so it gathers corners of different polygon lines. The third
  // line names normal 5, the extra vn line, which is index 4.
  const std::vector<MeshIndex> at_origin = r->level.mesh.vn_map().at(Vector3D(0, 0, 0));
  ASSERT_EQ(at_origin.size(), 3u);
  // All four normals of the square are equal in value, so comparing the index is what tells one
  // normal line from another.
  EXPECT_EQ(at_origin[0], r->normalcoords[0]);  // the very record of the normal line
  EXPECT_EQ(at_origin[1], r->normalcoords[0]);
  EXPECT_EQ(at_origin[2], r->normalcoords[4]);  // file order
  EXPECT_EQ(r->level.mesh.allpolypoints.size(), 9u);
  EXPECT_EQ(r->level.mesh.allfaces.size(), 3u);
}

TEST_F(ObjReading, RepeatedCornerRefMakesTwoCornersAndTrianglesUseTheFirst) {
  const auto r =
      read(std::string(kSquareLists) + "usemtl CRATE\nf 1/1/1 1/1/1 2/2/2 3/3/3 4/4/4\n");
  // Corners 0 and 1 both lie at the origin. Both are stored and both add a normal, but a triangle
  // corner found by its position resolves to 0.
  ASSERT_EQ(r->level.mesh.allpolypoints.size(), 5u);
  EXPECT_EQ(r->level.mesh.vn_map().at(Vector3D(0, 0, 0)).size(), 2u);
  bool met = false;
  for (const MeshTriangle& triangle : r->level.mesh.allfaces)
    for (const MeshIndex corner : triangle.corners)
      if (r->level.mesh.allpolypoints[corner].v == Vector3D(0, 0, 0)) {
        met = true;
        EXPECT_EQ(corner, 0u);
      }
  // Without this check the loop would pass even if no triangle touched the origin.
  EXPECT_TRUE(met);
}

TEST_F(ObjReading, LinesAreToldApartByTheirFirstCharactersOnly) {
  // Keywords count only at the very start of a line and in their exact case. The indented v and f
  // lines, V, Usemtl and the vp line are therefore passed over, leaving four positions, one
  // material and one triangle.
  const auto r = read(std::string(kSquareLists) +
                      "#v 9 9 9\n"
                      " v 9 9 9\n"
                      "V 9 9 9\n"
                      "vp 1 2 3\n"
                      "mtllib level.mtl\n"
                      "o brushes\ng world\ns off\n"
                      "\n"
                      "Usemtl METAL\n"
                      "usemtl CRATE\n"
                      "  f 1/1/1 2/2/2 3/3/3\n"
                      "f 1/1/1 2/2/2 3/3/3\n"
                      "# f 4/4/4 3/3/3 2/2/2\n");
  EXPECT_EQ(r->vertexcoords.size(), 4u);
  EXPECT_EQ(r->checked, std::vector<std::string>{"CRATE"});
  EXPECT_EQ(r->level.mesh.allfaces.size(), 1u);
}

TEST_F(ObjReading, MaterialsRegisterOnceInFirstMetOrder) {
  const auto r = read(std::string(kSquareLists) +
                      "usemtl {fence\n"
                      "usemtl GONE\n"
                      "usemtl METAL\n"  // never used by a polygon: registered all the same
                      "usemtl {fence\n"
                      "usemtl GONE\n"
                      "f 1/1/1 2/2/2 3/3/3\n");
  // Five material lines give three names, in the order of their first appearance. METAL is among
  // them because registration happens at the material line, not at the first polygon.
  EXPECT_EQ(r->checked, (std::vector<std::string>{"{fence", "GONE", "METAL"}));
  EXPECT_EQ(r->level.tally.masked_textures, std::vector<std::string>{"{fence"});
  // A texture found nowhere is flagged, and the reading still completes.
  EXPECT_TRUE(r->level.tally.missing_textures);
  ASSERT_EQ(r->level.mesh.allfaces.size(), 1u);
  // Meeting GONE a second time registers nothing new but still makes it the current material, so
  // the polygon gets GONE and not {fence.
  EXPECT_EQ(r->level.mesh.texture_of(r->level.mesh.allfaces[0]), "GONE");
  // Each name is asked for once, GONE too.
  EXPECT_EQ(textures.provided, r->checked);
}

TEST_F(ObjReading, TrailingWhiteSpaceAndLineEndsDoNotMatter) {
  const std::string plain = std::string(kSquareLists) + "usemtl CRATE\nf 1/1/1 2/2/2 3/3/3 4/4/4\n";
  std::string padded;
  // Each line feed becomes a space, a tab and a lone carriage return, so the padded text has no
  // line feed at all. Its last line ends in spaces with no line end.
  for (char c : std::string(kSquareLists))
    padded += c == '\n' ? std::string(" \t\r") : std::string(1, c);
  padded += "usemtl CRATE  \rf 1/1/1 2/2/2 3/3/3 4/4/4   ";
  const auto a = read(plain);
  const auto b = read(padded);
  EXPECT_EQ(b->checked, std::vector<std::string>{"CRATE"});
  ASSERT_EQ(a->level.mesh.allfaces.size(), b->level.mesh.allfaces.size());
  // Triangles are compared through the positions of their corners, three per triangle, after the
  // sizes are known to match; otherwise the index could run past the shorter list.
  for (std::size_t i = 0; i < a->level.mesh.allfaces.size(); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(a->level.mesh.corner(a->level.mesh.allfaces[i], k).v,
                b->level.mesh.corner(b->level.mesh.allfaces[i], k).v);
}

TEST_F(ObjReading, TextureCoordinateKeepsItsThirdNumber) {
  const auto r = read(
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.25 7\nvn 0 0 1\n"
      "usemtl CRATE\nf 1/1/1 2/1/1 3/1/1\n");
  EXPECT_EQ(r->level.mesh.allpolypoints[0].t, Vector3D(0.5, 0.25, 7));
}

TEST_F(ObjReading, BadCornersFailNamingTheLine) {
  const std::string lists = kSquareLists;  // 12 lines
  // The tail is appended to the twelve list lines, so its first line is number 13, and a polygon
  // line after a usemtl line is number 14.
  struct Case {
    std::string tail;
    std::string text;
    std::uint64_t line;
  };
  // A reference has to lie between 1 and the number of entries read so far. With four positions, 5
  // is refused as too high, while 0 and -1 are refused because counting starts at 1; negative
  // references are not taken as counting back from the end.
  const std::vector<Case> plain_failures{
      {"f 1/1/1 2/2/2 3/3/3\n", "Polygon line before any material line: f 1/1/1 2/2/2 3/3/3", 13},
      {"usemtl CRATE\nf 1/1/1 2/2/2 5/3/3\n",
       "Corner '5/3/3' refers to position 5, but only 4 positions come before it: "
       "f 1/1/1 2/2/2 5/3/3",
       14},
      {"usemtl CRATE\nf 1/1/1 2/9/2 3/3/3\n",
       "Corner '2/9/2' refers to texture coordinate 9, but only 4 texture coordinates come "
       "before it: f 1/1/1 2/9/2 3/3/3",
       14},
      {"usemtl CRATE\nf 0/1/1 2/2/2 3/3/3\n",
       "Corner '0/1/1' refers to position 0, but positions count from 1: f 0/1/1 2/2/2 3/3/3", 14},
      {"usemtl CRATE\nf 1/1/-1 2/2/2 3/3/3\n",
       "Corner '1/1/-1' refers to normal -1, but normals count from 1: f 1/1/-1 2/2/2 3/3/3", 14},
      {"v 1 2\n", "Expected three numbers but found 2: 1 2", 13},
      {"vn 1 2 3 4\n", "Expected three numbers but found 4: 1 2 3 4", 13},
  };
  // Not a kind the driver stops on in order.
  for (const auto& c : plain_failures) expect_failure(lists + c.tail, {"QuarvelError", c.text, c.line});
  // Fields are split at every single space, so a double space yields an empty field. In "vt 1  2
  // 3" that makes four fields, yet the empty one is reported as unconvertible and not the count as
  // wrong. The value 1e999 is too large for a double and is refused like a written infinity.
  const std::vector<Case> conversion_failures{
      {"usemtl CRATE\nf 1//1 2/2/2 3/3/3\n",
       "Corner '1//1' is not three whole numbers joined by '/': f 1//1 2/2/2 3/3/3", 14},
      {"usemtl CRATE\nf 1/1 2/2/2 3/3/3\n",
       "Corner '1/1' is not three whole numbers joined by '/': f 1/1 2/2/2 3/3/3", 14},
      {"usemtl CRATE\nf 1/1/1  2/2/2 3/3/3\n",
       "Corner '' is not three whole numbers joined by '/': f 1/1/1  2/2/2 3/3/3", 14},
      {"vt 1  2 3\n", "Could not convert '' to a number", 13},
      {"v 1 2 x\n", "Could not convert 'x' to a number", 13},
      {"usemtl CRATE\nf 1/1/1/x 2/2/2 3/3/3\n",
       "Corner '1/1/1/x' is not three whole numbers joined by '/': f 1/1/1/x 2/2/2 3/3/3", 14},
      // Infinity and nan never reach a position, normal or texture coordinate.
      {"v 0 nan 0\n", "Could not convert 'nan' to a finite number", 13},
      {"vn 0 0 -Infinity\n", "Could not convert '-Infinity' to a finite number", 13},
      {"vt 1e999 0 0\n", "Could not convert '1e999' to a finite number", 13},
  };
  for (const auto& c : conversion_failures)
    expect_failure(lists + c.tail, {"ConversionError", c.text, c.line});
}

TEST_F(ObjReading, TriangulationFailureIsLoggedThenPassedOn) {
  const std::string failed =
      "Triangulation failed\nVertices:\n[(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (2.0, 0.0, 0.0)]";
  // The three positions lie on one line and enclose no area, so they cannot be cut into triangles.
  // The polygon is the seventh line: three v, one vt, one vn, one usemtl, then f.
  expect_failure("v 0 0 0\nv 1 0 0\nv 2 0 0\nvt 0 0 0\nvn 0 0 1\nusemtl CRATE\nf 1/1/1 2/1/1 3/1/1\n",
                 {"InvalidSolidException", failed, 7});
  // Comparing the whole log shows that the failure is logged exactly once before it leaves the
  // constructor.
  EXPECT_EQ(log, std::vector<std::string>{"ERROR: Face triangulation failed | " + failed});
}

TEST_F(ObjReading, MissingFileFailsUncaught) {
  // The new folder holds no none.obj, so opening fails for that reason alone. The wording of the
  // reason depends on the platform, hence the two variants.
  test::ScratchDir folder;
#ifdef _WIN32
  const std::string reason = "File not found";
#else
  const std::string reason = "No such file or directory";
#endif
  EXPECT_TRUE(test::fails_as(
      [&] { ObjReader(folder.text("none.obj"), folder.text(), WadSettings{}, LogSink{}); },
      {"QuarvelError", "Could not open " + folder.text("none.obj") + ": " + reason}));
}

}  // namespace
}  // namespace quarvel
