#include "app/fit/split_pieces.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/fit/compiler_count.hpp"
#include "support/fit_mesh_builder.hpp"

namespace quarvel {
namespace {

using test::corner;

// Small limits, so that a mesh of a few hundred triangles needs many pieces.
StudiomdlLimits small_limits() {
  StudiomdlLimits limits;
  limits.vertices_per_model = 60;
  limits.normals_per_model = 12;
  limits.triangles_per_model = 50;
  limits.textures_per_mdl = 4;
  limits.models_per_mdl = 3;
  return limits;
}

// A floor of 20 x 20 square faces (two triangles each) with textures in
// bands, each face tilted a little so that normals differ, and one large
// face cut into a fan of 80 triangles that no piece can hold whole.
FitMesh floor_mesh() {
  test::FitMeshBuilder b;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      b.face();
      const std::string texture = "T" + std::to_string((x / 4 + 5 * (y / 7)) % 11);
      const std::array<double, 3> n{0.01 * (x % 6), 0.01 * (y % 5), 1.0};
      const double X = 16.0 * x, Y = 16.0 * y;
      b.triangle(texture, {corner(X, Y, 0, 0, 0, n), corner(X + 16, Y, 0, 1, 0, n),
                           corner(X + 16, Y + 16, 0, 1, 1, n)});
      b.triangle(texture, {corner(X, Y, 0, 0, 0, n), corner(X + 16, Y + 16, 0, 1, 1, n),
                           corner(X, Y + 16, 0, 0, 1, n)});
    }
  b.face();
  for (int i = 0; i < 80; ++i)
    b.triangle("BIG", {corner(0, 0, 100, 0, 0), corner(i, 1000, 100, 0, 0),
                       corner(i + 1, 1000, 100, 0, 0)});
  return b.mesh;
}

TEST(SplitPieces, EveryPieceWithinTheLimitsAndEveryTriangleOnce) {
  const FitMesh mesh = floor_mesh();
  const StudiomdlLimits limits = small_limits();
  const std::vector<SkinEstimate> skins(mesh.key_count);
  const std::vector<MdlPlan> mdls = split_for_studiomdl(mesh, skins, limits, 1.0);

  std::vector<int> seen(mesh.triangle_count(), 0);
  std::size_t pieces = 0;
  for (const MdlPlan& mdl : mdls) {
    EXPECT_LE(mdl.pieces.size(), limits.models_per_mdl);
    std::set<std::uint32_t> textures;
    for (const TriangleList& piece : mdl.pieces) {
      ++pieces;
      const ModelCounts counts = count_model(mesh, piece, limits, 1.0);
      EXPECT_LE(counts.vertices, limits.vertices_per_model);
      EXPECT_LE(counts.normals, limits.normals_per_model);
      EXPECT_LE(counts.triangles, limits.triangles_per_model);
      EXPECT_GT(counts.triangles, 0u);
      for (const std::uint32_t t : piece) {
        ++seen[t];
        textures.insert(mesh.texture_key[mesh.texture_of[t]]);
      }
    }
    EXPECT_LE(textures.size(), limits.textures_per_mdl);
  }
  for (std::size_t t = 0; t < seen.size(); ++t) EXPECT_EQ(seen[t], 1) << "triangle " << t;
  EXPECT_GT(pieces, 6u);
  EXPECT_GE(mdls.size(), 3u);  // 12 textures, at most 4 per .mdl

  // The floor's faces stay whole: both triangles of a square in one piece.
  for (const MdlPlan& mdl : mdls)
    for (const TriangleList& piece : mdl.pieces) {
      std::set<std::uint32_t> members(piece.begin(), piece.end());
      for (const std::uint32_t t : piece)
        if (t < 800) {
          EXPECT_TRUE(members.count(t ^ 1u)) << "face of triangle " << t << " split";
        }
    }
}

TEST(SplitPieces, AMeshWithinTheLimitsStaysOnePieceInFileOrder) {
  const FitMesh mesh = floor_mesh();
  const std::vector<SkinEstimate> skins(mesh.key_count);
  const std::vector<MdlPlan> mdls = split_for_studiomdl(mesh, skins, StudiomdlLimits{}, 1.0);
  ASSERT_EQ(mdls.size(), 1u);
  ASSERT_EQ(mdls[0].pieces.size(), 1u);
  const TriangleList& piece = mdls[0].pieces[0];
  ASSERT_EQ(piece.size(), mesh.triangle_count());
  for (std::uint32_t t = 0; t < piece.size(); ++t) EXPECT_EQ(piece[t], t);
}

TEST(SplitPieces, PiecesCountedLessTheOrigin) {
  // Two triangles of three vertices each, 0.995 and 1.005 apart on x; less
  // the origin x = 1 those two truncate to one vertex, so the mesh is 4
  // vertices: one piece at the limit of 4, where it is two pieces without.
  test::FitMeshBuilder b;
  for (const double z : {0.0, 10.0}) {
    b.face();
    b.triangle("A", {corner(0.995, 0, z, 0, 0), corner(1.005, 0, z, 0, 0), corner(1, 50, z, 0, 0)});
  }
  StudiomdlLimits limits;
  limits.vertices_per_model = 4;
  const std::vector<SkinEstimate> skins(b.mesh.key_count);
  const std::vector<MdlPlan> level = split_for_studiomdl(b.mesh, skins, limits, 1.0);
  ASSERT_EQ(level.size(), 1u);
  EXPECT_EQ(level[0].pieces.size(), 2u);
  const std::vector<MdlPlan> shifted = split_for_studiomdl(b.mesh, skins, limits, 1.0, {1, 0, 0});
  ASSERT_EQ(shifted.size(), 1u);
  ASSERT_EQ(shifted[0].pieces.size(), 1u);
  EXPECT_EQ(shifted[0].counts[0].vertices, 4u);
  EXPECT_EQ(count_model(b.mesh, shifted[0].pieces[0], limits, 1.0, {1, 0, 0}).vertices, 4u);
}

TEST(SplitPieces, SkinsOverTheBudgetGoToSeveralMdlFiles) {
  const FitMesh mesh = floor_mesh();
  std::vector<SkinEstimate> skins(mesh.key_count);
  StudiomdlLimits limits;
  for (SkinEstimate& skin : skins) skin.reached = limits.skins_per_mdl / 3;  // three per .mdl
  const std::vector<MdlPlan> mdls = split_for_studiomdl(mesh, skins, limits, 1.0);
  EXPECT_EQ(mdls.size(), 4u);  // 12 textures
}

TEST(SplitPieces, CoordinatesPastTheFloatRangeStillSplit) {
  // Positions and normals no float holds: counted, placed and split without
  // a number turning into an invalid whole number on the way.
  test::FitMeshBuilder b;
  for (int i = 0; i < 30; ++i) {
    b.face();
    const double far = i % 2 ? 1e300 : -1e300;
    b.triangle("T", {corner(far, i, 0, 0, 0, {1e300, 0, 0}), corner(i, far, 0, 0, 0),
                     corner(i, 0, far, 0, 0, {0, -1e300, 1e300})});
  }
  StudiomdlLimits limits = small_limits();
  limits.normals_per_model = 4;
  const std::vector<MdlPlan> mdls =
      split_for_studiomdl(b.mesh, std::vector<SkinEstimate>(b.mesh.key_count), limits, 1.0);
  std::size_t triangles = 0;
  for (const MdlPlan& mdl : mdls)
    for (const TriangleList& piece : mdl.pieces) {
      triangles += piece.size();
      EXPECT_LE(count_model(b.mesh, piece, limits, 1.0).normals, 4u);
    }
  EXPECT_EQ(triangles, 30u);
}

}  // namespace
}  // namespace quarvel
