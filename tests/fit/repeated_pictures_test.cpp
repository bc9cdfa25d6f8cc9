#include "app/fit/repeated_pictures.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/fit/picture_colours.hpp"
#include "app/fit/repeat_window.hpp"
#include "support/bmp_fixture.hpp"
#include "support/fit_mesh_builder.hpp"

namespace quarvel {
namespace {

using test::corner;

TEST(RepeatedPictures, LargestRepetitionWithinOneSkinAndASixtiethOfTheMdls) {
  const StudiomdlLimits limits;
  EXPECT_EQ(skin_share(1, limits), 307200u);
  // 60 textures of one .mdl: 16 MiB / 60 each.
  EXPECT_EQ(skin_share(60, limits), (16u << 20) / 60);
  EXPECT_EQ(skin_share(60, limits), 279620u);
  EXPECT_EQ(skin_share(500, limits), (16u << 20) / 100);  // at most 100 textures a .mdl
  struct Case {
    int width, height;
    std::size_t share;
    Repetition most;
  };
  const std::vector<Case> cases{
      // 545 × 545 texels: 548 × 545 + 768 = 299,428; 35 × 16 + 1 = 561 is over.
      {16, 16, 307200, {34, 34}},
      // 516 × 577 + 768 = 298,500: the shorter side 512 texels, and more repeats than 8 × 8.
      {64, 64, 307200, {8, 9}},
      {256, 256, 307200, {2, 2}},
      // 564 × 513 + 768 = 290,100.
      {80, 128, 307200, {7, 4}},
      // 516 × 529 + 768 = 273,732 within the 60th share.
      {16, 16, 279620, {32, 33}},
      {64, 64, 279620, {8, 8}},
      {256, 256, 279620, {2, 2}},
      // 484 × 513 + 768 = 249,060; 7 × 4 (290,100) is over the share.
      {80, 128, 279620, {6, 4}},
      {1, 64, 307200, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " in " << c.share);
    const Repetition r = largest_repetition(c.width, c.height, c.share);
    EXPECT_EQ(r, c.most);
    if (c.width <= 1) continue;
    const auto texels = [&](int n, int size) { return static_cast<long long>(n) * size + 1; };
    EXPECT_LE(skin_bytes(texels(r.across, c.width), texels(r.down, c.height)), c.share);
    EXPECT_GT(skin_bytes(texels(r.across + 1, c.width), texels(r.down + 1, c.height)), c.share);
  }
}

TEST(RepeatedPictures, TheRepetitionThatCutsTheFacesIntoTheFewestPieces) {
  const StudiomdlLimits limits;
  const std::size_t share = skin_share(1, limits);
  // Spans in repeats of the picture.
  const FaceSpan floor{0, 30, 0, 30, 1};
  const FaceSpan wall{0.3, 1.8, 0.2, 1.1, 1};
  struct Case {
    int width, height;
    std::vector<FaceSpan> faces;
    Repetition chosen;
  };
  const std::vector<Case> cases{
      // Faces that fit the clamp range's window wherever they lie: a larger
      // picture would move them by its own larger repeats and cut some.
      {16, 16, {wall}, {1, 1}},
      {64, 64, {wall}, {1, 1}},
      // A floor of 30 × 30 repeats, which the plain picture's strips of 2
      // repeats cut into 15 × 15 pieces.
      {16, 16, {floor, wall}, {16, 16}},
      {64, 64, {floor, wall}, {6, 6}},
      {256, 256, {floor, wall}, {2, 2}},
      {80, 128, {floor, wall}, {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.faces.size());
    EXPECT_EQ(choose_repetition(c.width, c.height, share, limits, c.faces), c.chosen);
  }
}

TEST(RepeatedPictures, NamesOfTheirOwnWithinTheCompilersLength) {
  const StudiomdlLimits limits;
  EXPECT_EQ(repeated_name("CRATE1", {4, 4}, {}, limits), "CRATE1_4x4");
  EXPECT_EQ(repeated_name("{FENCE", {34, 17}, {}, limits), "{FENCE_34x17");
  // Taken by another texture of the level (names compared in lower case).
  EXPECT_EQ(repeated_name("CRATE1", {4, 4}, {"crate1_4x4"}, limits), "CRATE1_4x4_2");
  EXPECT_EQ(repeated_name("CRATE1", {4, 4}, {"crate1_4x4", "crate1_4x4_2"}, limits),
            "CRATE1_4x4_3");
  // 59 characters and ".bmp": the name is shortened, the repeats kept.
  const std::string longest = repeated_name(std::string(70, 'A'), {12, 3}, {}, limits);
  EXPECT_EQ(longest, std::string(54, 'A') + "_12x3");
  EXPECT_EQ(longest.size() + 4, limits.texture_name_chars);
}

TEST(RepeatedPictures, ThePictureTiledAndTheMeshRenamedWithCoordinatesDivided) {
  PaletteImage small;
  small.width = 2;
  small.height = 2;
  small.indices = std::string("\x01\x02\x03\x04", 4);
  const PaletteImage tiled = repeat_picture(small, {3, 2});
  EXPECT_EQ(tiled.width, 6u);
  EXPECT_EQ(tiled.height, 4u);
  EXPECT_EQ(tiled.indices, std::string("\x01\x02\x01\x02\x01\x02\x03\x04\x03\x04\x03\x04"
                                       "\x01\x02\x01\x02\x01\x02\x03\x04\x03\x04\x03\x04",
                                       24));

  // A floor of 40 × 40 repeats of a 16 × 16 picture, and a wall of
  // {FENCE (masked) of the same picture, spelt twice.
  test::FitMeshBuilder b;
  b.triangle("FLOOR", {corner(0, 0, 0, 0, 0), corner(640, 0, 0, 40, 0), corner(640, 640, 0, 40, 40)});
  b.triangle("FLOOR", {corner(0, 0, 0, 0, 0), corner(640, 640, 0, 40, 40), corner(0, 640, 0, 0, 40)});
  b.face();
  b.triangle("{fence", {corner(0, 0, 0, 0, 0), corner(640, 0, 0, 40, 0), corner(640, 0, 64, 40, 4)});
  b.face();
  b.triangle("{FENCE", {corner(0, 0, 0, 0, 0), corner(640, 0, 64, 40, 4), corner(0, 0, 64, 0, 4)});
  FitMesh mesh = b.mesh;
  std::vector<TextureSize> sizes(mesh.textures.size(), TextureSize{16, 16, false});
  const std::string picture = test::striped_bmp(16, 16, 2);
  const std::string other_bytes = test::striped_bmp(16, 16, 3);
  // FLOOR's name is taken in the folder by another picture.
  const PictureBytes files = [&](const std::string& name) -> std::optional<std::string> {
    if (name == "FLOOR" || name == "{fence" || name == "{FENCE") return picture;
    if (name.starts_with("FLOOR_") && name.find("_", 6) == std::string::npos) return other_bytes;
    return std::nullopt;
  };
  const StudiomdlLimits limits;
  const RepeatedPictures repeated = repeat_pictures(mesh, sizes, files, limits);
  ASSERT_EQ(repeated.pictures.size(), 2u);
  const Repetition floor_r = largest_repetition(16, 16, skin_share(2, limits));
  for (const RepeatedPicture& p : repeated.pictures) {
    SCOPED_TRACE(p.name);
    const std::optional<PaletteImage> image = read_bmp8(p.bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width % 16, 0u);
    EXPECT_EQ(image->indices, repeat_picture(*read_bmp8(picture), {static_cast<int>(image->width / 16),
                                                                    static_cast<int>(image->height / 16)})
                                  .indices);
  }
  const std::string& floor_name = repeated.pictures[0].name;
  EXPECT_TRUE(floor_name.starts_with("FLOOR_") && floor_name.ends_with("_2")) << floor_name;
  EXPECT_EQ(mesh.textures[0], floor_name);
  // Both spellings of the masked texture take one name, its "{" kept.
  EXPECT_TRUE(mesh.textures[1].starts_with("{fence_")) << mesh.textures[1];
  EXPECT_EQ(mesh.textures[2], mesh.textures[1]);
  EXPECT_EQ(renamed_textures({"{FENCE", "{fence", "OTHER"}, repeated),
            (std::vector<std::string>{mesh.textures[1], "OTHER"}));
  // Coordinates in repeats of the new picture, sizes of the new picture.
  const int across = sizes[0].width / 16;
  EXPECT_GT(across, 1);
  EXPECT_LE(across, floor_r.across);
  EXPECT_DOUBLE_EQ(mesh.triangle(0)[1].u, 40.0 / across);
  EXPECT_DOUBLE_EQ(mesh.triangle(0)[2].v, 40.0 / (sizes[0].height / 16));
  EXPECT_EQ(mesh.triangle_count(), 4u);
}

}  // namespace
}  // namespace quarvel
