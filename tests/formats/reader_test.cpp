#include "formats/reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "formats/folder_textures.hpp"
#include "support/bmp_fixture.hpp"
#include "support/temp_folder.hpp"

namespace quarvel {
namespace {

using test::bmp_bytes;
using test::TempFolder;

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

// A face as a brush reader completes it: one new corner per position.
struct TestFace {
  TestFace(std::vector<Vector3D> positions, const std::string& texture_name,
           NormalRef normal = make_normal({0, 0, 1})) {
    vertices = std::move(positions);
    for (const auto& p : vertices)
      polypoints.push_back(std::make_shared<PolyPoint>(p, Vector3D(0, 0, 0), normal));
    texture.name = texture_name;
  }
  FaceView view() const { return FaceView{vertices, polypoints, texture}; }
  std::vector<Vector3D> vertices;
  std::vector<PolyPointRef> polypoints;
  TextureRecord texture;
};

const std::vector<Vector3D> kSquare{{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}};

class ReaderSteps : public ::testing::Test {
 protected:
  TempFolder folder;
  std::string input = folder.text("in/box.map");
  // The textures of a conversion: files in the level's folder and the output folder.
  FolderTextures textures{folder.text("in"), folder.text("out"), WadSettings{}, LogSink{}};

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
  EXPECT_FALSE(reader.missing_textures);
  EXPECT_EQ(reader.checked, std::vector<std::string>{"CRATE"});
}

TEST_F(ReaderSteps, NamesDifferingInCaseAreSeparateTextures) {
#ifdef _WIN32
  GTEST_SKIP() << "two files whose names differ only in case need a case-sensitive file system";
#endif
  folder.write("in/{Fence.bmp", bmp_bytes(16, 32));
  folder.write("in/{fence.bmp", bmp_bytes(128, 64));
  StepReader reader(input, textures);
  for (const char* name : {"{Fence", "{fence", "{Fence"}) reader.register_texture(name);
  EXPECT_EQ(reader.checked, (std::vector<std::string>{"{Fence", "{fence"}));
  EXPECT_EQ(reader.maskedtextures, (std::vector<std::string>{"{Fence", "{fence"}));
  EXPECT_EQ(reader.get_texture("{Fence"), std::make_pair(16, 32));
  EXPECT_EQ(reader.get_texture("{fence"), std::make_pair(128, 64));
}

TEST_F(ReaderSteps, ToolTextureFaceIsSizedWithoutFilesAndContributesNothing) {
  StepReader reader(input, textures);
  for (const char* name : {"CLIP", "Sky", "origin", "{skip"}) {
    reader.register_texture(name);
    if (std::string(name) == "{skip") continue;  // not a tool texture, and found nowhere
    TestFace face(kSquare, name);
    reader.lookup_texture_size(face.texture);
    EXPECT_EQ(face.texture.width, 16) << name;
    EXPECT_EQ(face.texture.height, 16) << name;
    EXPECT_FALSE(reader.take_in_face(face.view())) << name;
  }
  EXPECT_TRUE(reader.allfaces.empty());
  EXPECT_TRUE(reader.allpolypoints.empty());
  EXPECT_TRUE(reader.vn_map.empty());
  EXPECT_EQ(reader.maskedtextures, std::vector<std::string>{"{skip"});
  EXPECT_EQ(reader.checked.size(), 4u);
}

TEST_F(ReaderSteps, TextureFoundNowhereIsFlaggedThenFailsTheSizeLookup) {
  StepReader reader(input, textures);
  reader.register_texture("GONE");
  EXPECT_TRUE(reader.missing_textures);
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
  for (const std::string name : {"..\\in\\CRATE", "../in/CRATE", "..\\CRATE"}) {
    reader.register_texture(name);
    TextureRecord texture{.name = name};
    try {
      reader.lookup_texture_size(texture);
      ADD_FAILURE() << "no failure for " << name;
    } catch (const MissingTextureException& e) {
      EXPECT_EQ(e.what(), "Could not find texture " + name);
    }
  }
  EXPECT_TRUE(reader.missing_textures);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "out"));
}

TEST_F(ReaderSteps, TakenFaceSharesItsCornersWithTheResult) {
  folder.write("in/CRATE.bmp", bmp_bytes(64, 64));
  StepReader reader(input, textures);
  TestFace face(kSquare, "CRATE");
  ASSERT_TRUE(reader.take_in_face(face.view()));

  ASSERT_EQ(reader.allfaces.size(), 2u);
  for (const PolyFace& triangle : reader.allfaces) {
    EXPECT_EQ(triangle.texture, "CRATE");
    ASSERT_EQ(triangle.polypoints.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      const PolyPointRef& corner = triangle.polypoints[k];
      EXPECT_EQ(corner->v, triangle.vertices[k]);
      EXPECT_NE(std::find(face.polypoints.begin(), face.polypoints.end(), corner),
                face.polypoints.end());
    }
  }
  EXPECT_EQ(reader.allpolypoints, face.polypoints);
  for (const auto& corner : face.polypoints) {
    ASSERT_EQ(reader.vn_map.at(corner->v).size(), 1u);
    EXPECT_EQ(reader.vn_map.at(corner->v)[0], corner->n);  // the shared vector itself
  }
}

TEST_F(ReaderSteps, CornersAreRegisteredByIdentity) {
  StepReader reader(input, textures);
  TestFace first(kSquare, "A");
  TestFace equal(kSquare, "A", first.polypoints[0]->n);  // equal values, new corners
  reader.register_corners(first.view());
  reader.register_corners(first.view());  // the same corners again: nothing new
  EXPECT_EQ(reader.allpolypoints.size(), 4u);
  reader.register_corners(equal.view());
  EXPECT_EQ(reader.allpolypoints.size(), 8u);
  for (const auto& p : kSquare) EXPECT_EQ(reader.vn_map.at(p).size(), 2u);
  EXPECT_EQ(reader.allpolypoints[4], equal.polypoints[0]);
}

TEST_F(ReaderSteps, RepeatedPositionAnswersWithTheFirstCorner) {
  StepReader reader(input, textures);
  TestFace face({{0, 0, 0}, {0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}}, "A");
  reader.addpolyface(face.view());
  ASSERT_FALSE(reader.allfaces.empty());
  bool met_origin = false;
  for (const PolyFace& triangle : reader.allfaces)
    for (const PolyPointRef& corner : triangle.polypoints)
      if (corner->v == Vector3D(0, 0, 0)) {
        met_origin = true;
        EXPECT_EQ(corner, face.polypoints[0]);
      }
  EXPECT_TRUE(met_origin);
}

TEST_F(ReaderSteps, FaceThatCannotBeCutFailsUncaught) {
  StepReader reader(input, textures);
  TestFace line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, "A");
  EXPECT_THROW(reader.take_in_face(line.view()), InvalidSolidException);
}

}  // namespace
}  // namespace quarvel
