/*
 * Drives the steps shared by brush readers one at a time, without parsing a level: registering a
 * texture, looking up its size, and taking a face into the mesh. StepReader opens those steps to
 * the tests, TestFace supplies the face data, and the fixture provides real folders with a
 * FolderTextures over them. Texture tests follow the path from name check to copied image to size,
 * while face tests follow corners, normal records and triangles. Results are read from the
 * reader's level and its list of checked names.
 */
#include "formats/reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "formats/folder_textures.hpp"
#include "support/bmp_fixture.hpp"
#include "support/scratch_dir.hpp"

namespace quarvel {
namespace {

using test::bmp_bytes;
using test::ScratchDir;

// A brush reader that reads nothing, so that the shared steps can be driven
// one at a time.
struct StepReader : BrushReader {
  using BrushReader::addpolyface;
  using BrushReader::BrushReader;
  using BrushReader::get_texture;
  using BrushReader::lookup_texture_size;
  using BrushReader::register_corners;
  using BrushReader::register_texture;
  using BrushReader::take_in_face;
};

// A face as a brush reader completes it: one corner per position, all with
// one normal record (as a MAP face) or each with its own (as RMF and JMF).
struct TestFace {
  // The normal is fixed at (0, 0, 1), which suits faces drawn in the z = 0 plane. The flag decides
  // whether registration makes one normal record for the face or one for each corner.
  TestFace(std::vector<Vector3D> positions, const std::string& texture_name,
           bool shared_normal_ = true) : shared_normal(shared_normal_) {
    vertices = std::move(positions);
    // The loop reads vertices and not positions, because positions has just been moved from. Each
    // vertex gets its polypoint at the same index, and the two lists have to stay in step.
    for (const auto& p : vertices) polypoints.push_back(PolyPoint{p, Vector3D(0, 0, 0), {0, 0, 1}});
    texture.name = texture_name;
  }
  // The view is built from this object's own members, so the tests keep each face in a named local
  // that outlives the call using the view.
  FaceView view() const { return FaceView{vertices, polypoints, texture, shared_normal}; }
  std::vector<Vector3D> vertices;
  std::vector<PolyPoint> polypoints;
  TextureRecord texture;
  bool shared_normal;
};

const std::vector<Vector3D> kSquare{{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}};

class ReaderSteps : public ::testing::Test {
 protected:
  // The folder has to be declared first: members are initialised in order of declaration, and both
  // input and textures take their paths from it.
  test::ScratchDir folder;
  // No test here creates this file. StepReader takes the path but never opens it.
  std::string input = folder.text("in/box.map");
  // The textures of a conversion: files in the level's folder and the output folder.
  FolderTextures textures{folder.text("in"), folder.text("out"), WadSettings{}, LogSink{}};

  // This runs after the members are built, so textures receives its two paths before the folders
  // exist. They only have to be there once a test writes or copies an image.
  void SetUp() override {
    std::filesystem::create_directories(folder.path() / "in");
    std::filesystem::create_directories(folder.path() / "out");
  }
};

TEST_F(ReaderSteps, TextureUsedByManyFacesIsCheckedAndOpenedOnce) {
  folder.write("in/CRATE.bmp", bmp_bytes(64, 32));
  StepReader reader(input, textures);
  TextureRecord texture{.name = "CRATE"};
  for (int face = 0; face < 100; ++face) {
    // Registration comes before the size lookup, as the first copies the image to the output
    // folder, where the test looks for it.
    reader.register_texture("CRATE");
    reader.lookup_texture_size(texture);
    EXPECT_EQ(texture.width, 64);
    EXPECT_EQ(texture.height, 32);
    if (face == 0) {
      EXPECT_TRUE(folder.exists("out/CRATE.bmp"));  // copied by the one check
      // Any further check would find the image nowhere, and any further
      // opening would fail: only the first face may touch the files.
      std::filesystem::remove(folder.path() / "in/CRATE.bmp");
      std::filesystem::remove(folder.path() / "out/CRATE.bmp");
    }
  }
  EXPECT_FALSE(reader.level.tally.missing_textures);
  EXPECT_EQ(reader.checked, std::vector<std::string>{"CRATE"});
}

TEST_F(ReaderSteps, NamesDifferingInCaseAreSeparateTextures) {
#ifdef _WIN32
  GTEST_SKIP() << "two files whose names differ only in case need a case-sensitive file system";
#endif
  folder.write("in/{Fence.bmp", bmp_bytes(16, 32));
  folder.write("in/{fence.bmp", bmp_bytes(128, 64));
  StepReader reader(input, textures);
  // Three registrations give two entries, since the third repeats the first name exactly.
  // Comparing without regard to case would leave one entry and give both names the same size.
  for (const char* name : {"{Fence", "{fence", "{Fence"}) reader.register_texture(name);
  EXPECT_EQ(reader.checked, (std::vector<std::string>{"{Fence", "{fence"}));
  EXPECT_EQ(reader.level.tally.masked_textures, (std::vector<std::string>{"{Fence", "{fence"}));
  // The sizes come back as width, then height, and differ between the two images, so a mix-up of
  // the files would show.
  EXPECT_EQ(reader.get_texture("{Fence"), std::make_pair(16, 32));
  EXPECT_EQ(reader.get_texture("{fence"), std::make_pair(128, 64));
}

TEST_F(ReaderSteps, ToolTextureFaceIsSizedWithoutFilesAndContributesNothing) {
  StepReader reader(input, textures);
  // The first three are tool textures in differing case; they get a fixed size of 16 by 16 with no
  // image on disk. The fourth is an ordinary name with no image, so its size lookup would throw,
  // and the loop leaves it after registration.
  for (const char* name : {"CLIP", "Sky", "origin", "{skip"}) {
    reader.register_texture(name);
    if (std::string(name) == "{skip") continue;  // not a tool texture, and found nowhere
    TestFace face(kSquare, name);
    reader.lookup_texture_size(face.texture);
    EXPECT_EQ(face.texture.width, 16) << name;
    EXPECT_EQ(face.texture.height, 16) << name;
    // A false result means that the face was left out of the mesh, which the empty lists below
    // confirm.
    EXPECT_FALSE(reader.take_in_face(face.view())) << name;
  }
  EXPECT_TRUE(reader.level.mesh.allfaces.empty());
  EXPECT_TRUE(reader.level.mesh.allpolypoints.empty());
  EXPECT_TRUE(reader.level.mesh.normals.empty());
  // The leading brace alone puts a name on the masked list, even when its image is not found.
  EXPECT_EQ(reader.level.tally.masked_textures, std::vector<std::string>{"{skip"});
  EXPECT_EQ(reader.checked.size(), 4u);
}

TEST_F(ReaderSteps, TextureFoundNowhereIsFlaggedThenFailsTheSizeLookup) {
  StepReader reader(input, textures);
  // Registering a missing texture only sets the flag and returns, which lets a reader go on to
  // collect further names. The exception comes later, when a size is really needed.
  reader.register_texture("GONE");
  EXPECT_TRUE(reader.level.tally.missing_textures);
  TextureRecord texture{.name = "GONE"};
  try {
    reader.lookup_texture_size(texture);
    FAIL() << "no failure";
  } catch (const MissingTextureException& e) {
    EXPECT_STREQ(e.what(), "Could not find texture GONE");
  }
}

// A refused name is missing even where, joined to the output folder, it would
// reach an image: out\..\in\CRATE.bmp and the like are never opened.
TEST_F(ReaderSteps, NameRefusedAsFileNameIsMissingThoughItReachesAnImage) {
  folder.write("in/CRATE.bmp", bmp_bytes(64, 32));
  folder.write("CRATE.bmp", bmp_bytes(64, 32));
  StepReader reader(input, textures);
  // Seen from the output folder, the first two names lead to the image in the input folder and the
  // last to the one beside both folders. The images exist so that a lookup which followed such a
  // path would succeed and the test would fail.
  for (const std::string name : {"..\\in\\CRATE", "../in/CRATE", "..\\CRATE"}) {
    reader.register_texture(name);
    TextureRecord texture{.name = name};
    try {
      reader.lookup_texture_size(texture);
      // ADD_FAILURE, unlike FAIL, does not return from the test, so the remaining names are still
      // tried.
      ADD_FAILURE() << "no failure for " << name;
    } catch (const MissingTextureException& e) {
      EXPECT_EQ(e.what(), "Could not find texture " + name);
    }
  }
  EXPECT_TRUE(reader.level.tally.missing_textures);
  // An empty output folder shows that no image was copied under any of the names.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "out"));
}

TEST_F(ReaderSteps, TakenFaceGivesCornersAndTrianglesThatReferToThem) {
  folder.write("in/CRATE.bmp", bmp_bytes(64, 64));
  StepReader reader(input, textures);
  TestFace face(kSquare, "CRATE");
  // Taking in the face registers its corners and cuts it into triangles in one call, and true
  // means that it was added.
  ASSERT_TRUE(reader.take_in_face(face.view()));

  ASSERT_EQ(reader.level.mesh.allpolypoints.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(reader.level.mesh.allpolypoints[i].v, kSquare[i]);
  ASSERT_EQ(reader.level.mesh.allfaces.size(), 2u);
  for (const MeshTriangle& triangle : reader.level.mesh.allfaces) {
    EXPECT_EQ(reader.level.mesh.texture_of(triangle), "CRATE");
    for (const MeshIndex corner : triangle.corners) EXPECT_LT(corner, 4u);
  }
  // One normal record, held by every corner of the face.
  ASSERT_EQ(reader.level.mesh.normals.size(), 1u);
  // Every position leads to the same record 0, as the four corners share one normal.
  for (const auto& p : kSquare) EXPECT_EQ(reader.level.mesh.vn_map().at(p), std::vector<MeshIndex>{0});
}

TEST_F(ReaderSteps, EqualFacesGiveNewCornersAndNormalRecordsAsTheFaceHoldsThem) {
  StepReader reader(input, textures);
  const TestFace shared(kSquare, "A");
  const TestFace own(kSquare, "A", false);
  // Calling register_corners directly adds corners and normals without cutting triangles, so the
  // counts show registration alone.
  reader.register_corners(shared.view());
  reader.register_corners(shared.view());
  EXPECT_EQ(reader.level.mesh.allpolypoints.size(), 8u);
  EXPECT_EQ(reader.level.mesh.normals.size(), 2u);
  reader.register_corners(own.view());
  EXPECT_EQ(reader.level.mesh.allpolypoints.size(), 12u);
  EXPECT_EQ(reader.level.mesh.normals.size(), 6u);
  // Equal values, told apart by their records.
  EXPECT_EQ(reader.level.mesh.vn_map().at(kSquare[1]), (std::vector<MeshIndex>{0, 1, 3}));
}

TEST_F(ReaderSteps, RepeatedPositionAnswersWithTheFirstCorner) {
  StepReader reader(input, textures);
  // The origin is given twice, as corners 0 and 1. Triangles found by position must name 0, while
  // corner 1 stays in the list unused by them.
  TestFace face({{0, 0, 0}, {0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}}, "A");
  ASSERT_TRUE(reader.take_in_face(face.view()));
  ASSERT_FALSE(reader.level.mesh.allfaces.empty());
  bool met_origin = false;
  for (const MeshTriangle& triangle : reader.level.mesh.allfaces)
    for (const MeshIndex corner : triangle.corners)
      if (reader.level.mesh.allpolypoints[corner].v == Vector3D(0, 0, 0)) {
        met_origin = true;
        EXPECT_EQ(corner, 0u);
      }
  // This guards against a loop that never reached a corner at the origin and so checked nothing.
  EXPECT_TRUE(met_origin);
  EXPECT_EQ(reader.level.mesh.allpolypoints.size(), 5u) << "the repeat is registered all the same";
}

TEST_F(ReaderSteps, FaceThatCannotBeCutFailsUncaught) {
  StepReader reader(input, textures);
  // The points lie on one line, so the face has no area to cut. The exception passes out of
  // take_in_face to the caller instead of becoming a false result, which is kept for tool
  // textures.
  TestFace line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, "A");
  EXPECT_THROW(reader.take_in_face(line.view()), InvalidSolidException);
}

}  // namespace
}  // namespace quarvel
