#include "app/fit/fit_coordinates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/fit/repeat_cut.hpp"
#include "app/fit/repeat_move.hpp"
#include "app/fit/repeat_window.hpp"
#include "support/fit_mesh_builder.hpp"

namespace quarvel {
namespace {

using test::corner;

// One mapping for the whole face: u spans 7 repeats, v 2 over the square
// (0, 0)-(70, 20).
double mapped_u(const std::array<double, 3>& p) { return 0.1 * p[0] + 0.37; }
// The term in x tilts the lines of whole v against the square's edges: v = 0 runs from (0, 2) down
// to (20, 0).
double mapped_v(const std::array<double, 3>& p) { return 0.1 * p[1] + 0.01 * p[0] - 0.2; }

FitCorner mapped(double x, double y, std::array<double, 3> normal = {0, 0, 1}) {
  FitCorner c = corner(x, y, 0, 0, 0, normal);
  c.u = mapped_u(c.position);
  c.v = mapped_v(c.position);
  return c;
}

// Half the cross product in x and y. It leaves out z, which is 0 for all these corners, and the
// winding, through abs.
double area(const FitCorner* t) {
  const auto& a = t[0].position;
  const auto& b = t[1].position;
  const auto& c = t[2].position;
  return 0.5 * std::abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

// The square as the readers write it: a fan of two triangles from (0, 0).
FitMesh square_face(const std::array<FitCorner, 4>& c) {
  test::FitMeshBuilder b;
  b.triangle("WALL", {c[0], c[1], c[2]});
  b.triangle("WALL", {c[0], c[2], c[3]});
  return b.mesh;
}

// The triangles cutting each of the mesh's triangles on its own grid gives.
std::size_t cut_one_by_one(const FitMesh& mesh, const RepeatWindow& window) {
  std::size_t triangles = 0;
  for (std::size_t t = 0; t < mesh.triangle_count(); ++t) {
    std::array<FitCorner, 3> c{mesh.triangle(t)[0], mesh.triangle(t)[1], mesh.triangle(t)[2]};
    if (move_into_window(c.data(), 3, window)) {
      ++triangles;
      continue;
    }
    FitPieces pieces;
    EXPECT_TRUE(cut_into_pieces(c.data(), 3, window, true, face_normal_of(c.data()), pieces));
    for (std::size_t p = 0; p < pieces.size(); ++p)
      triangles += fan_triangles(pieces.piece(p), pieces.corners_of(p));
  }
  return triangles;
}

TEST(FitCoordinates, AFaceSpanningSeveralRepeatsIsCutWholeIntoFewerTriangles) {
  const FitMesh face = square_face({mapped(0, 0), mapped(70, 0), mapped(70, 20), mapped(0, 20)});
  const StudiomdlLimits limits;
  for (const int side : {64, 256, 512}) {
    SCOPED_TRACE(side);
    const RepeatWindow window = choose_window(side, side, limits);
    const FittedCoordinates fitted =
        fit_coordinates(face, {TextureSize{side, side, false}}, limits);
    const FitMesh& out = fitted.mesh;
    EXPECT_LT(out.triangle_count(), cut_one_by_one(face, window));
    EXPECT_EQ(fitted.added_triangles, static_cast<long long>(out.triangle_count()) - 2);
    // Written coordinates back in the level's repeats, to within a texel
    // (they are moved to the texel's middle, and one lower when negative).
    const auto level = [&](double written) { return written * (side - 1) / side; };
    const double texel = 1.0 / side;
    double total = 0;
    for (std::size_t t = 0; t < out.triangle_count(); ++t) {
      const FitCorner* piece = out.triangle(t);
      total += area(piece);
      EXPECT_EQ(out.texture_of[t], 0u);
      EXPECT_EQ(out.face_of[t], face.face_of[0]);
      const double du = std::round(level(piece[0].u) - mapped_u(piece[0].position));
      const double dv = std::round(level(piece[0].v) - mapped_v(piece[0].position));
      for (int i = 0; i < 3; ++i) {
        EXPECT_GE(piece[i].u, limits.clamp_low);
        EXPECT_LE(piece[i].u, limits.clamp_high);
        EXPECT_GE(piece[i].v, limits.clamp_low);
        EXPECT_LE(piece[i].v, limits.clamp_high);
        // The original mapping plus one whole-repeat offset shared by the
        // piece's corners.
        EXPECT_NEAR(level(piece[i].u) - mapped_u(piece[i].position), du, 1.5 * texel);
        EXPECT_NEAR(level(piece[i].v) - mapped_v(piece[i].position), dv, 1.5 * texel);
        EXPECT_NEAR(written_coordinate(mapped_u(piece[i].position) + du, side, limits),
                    piece[i].u, 1e-9);
        EXPECT_NEAR(written_coordinate(mapped_v(piece[i].position) + dv, side, limits),
                    piece[i].v, 1e-9);
      }
    }
    EXPECT_NEAR(total, 70.0 * 20.0, 1e-9 * 70 * 20);
  }
}

TEST(FitCoordinates, CornersOfTheFaceKeepTheirNormalsAndCutCornersGetTheFaces) {
  // Smoothing gave the face's corners their own normals.
  const std::array<double, 3> leaning{0, 0.6, 0.8};
  const FitMesh face = square_face({mapped(0, 0, leaning), mapped(70, 0, {0, 0, 1}),
                                    mapped(70, 20, {0.6, 0, 0.8}), mapped(0, 20, {0, 0, 1})});
  const StudiomdlLimits limits;
  const FitMesh out = fit_coordinates(face, {TextureSize{512, 512, false}}, limits).mesh;
  std::size_t originals = 0;
  for (const FitCorner& c : out.corners) {
    bool original = false;
    for (const FitCorner& o : face.corners)
      if (o.position == c.position) {
        // No break is needed: the fan holds (0, 0) and (70, 20) twice, with the same normal each
        // time.
        original = true;
        EXPECT_EQ(c.normal, o.normal);
      }
    if (original)
      ++originals;
    else
      EXPECT_NEAR(c.normal[2], 1.0, 1e-15);
  }
  // A corner shared by several pieces is counted once for each of them, so the total may exceed
  // four.
  EXPECT_GE(originals, 4u);
}

TEST(FitCoordinates, FacesThatFitOrCannotBeMergedSafelyAreTreatedTriangleByTriangle) {
  const StudiomdlLimits limits;
  const RepeatWindow window = choose_window(512, 512, limits);
  // Second triangle mapped twice as densely: not one mapping.
  FitCorner far = mapped(70, 20);
  far.u = 2 * far.u;
  const FitMesh two_mappings = square_face({mapped(0, 0), mapped(70, 0), far, mapped(0, 20)});
  // Within one repeat: moved, never cut.
  const FitMesh small = square_face({corner(0, 0, 0, 5.25, -3.5), corner(2, 0, 0, 5.75, -3.5),
                                     corner(2, 2, 0, 5.75, -3.0), corner(0, 2, 0, 5.25, -3.0)});
  struct Case {
    const char* name;
    const FitMesh* mesh;
    std::size_t triangles;  // at least: the cuts' corners on the diagonal are mended after
  };
  const std::vector<Case> cases{
      {"two mappings", &two_mappings, cut_one_by_one(two_mappings, window)},
      {"fits", &small, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FitMesh out = fit_coordinates(*c.mesh, {TextureSize{512, 512, false}}, limits).mesh;
    EXPECT_GE(out.triangle_count(), c.triangles);
    EXPECT_LE(out.triangle_count(), 2 * c.triangles);
  }
  const FitMesh moved = fit_coordinates(small, {TextureSize{512, 512, false}}, limits).mesh;
  for (std::size_t i = 0; i < small.corners.size(); ++i) {
    EXPECT_EQ(moved.corners[i].position, small.corners[i].position);
    EXPECT_EQ(moved.corners[i].u, written_coordinate(small.corners[i].u - 5, 512, limits));
    EXPECT_EQ(moved.corners[i].v, written_coordinate(small.corners[i].v + 4, 512, limits));
  }
}

TEST(FitCoordinates, FacesOfOneColourAreNeverCut) {
  // 7 × 2 repeats, far beyond any window.
  const FitMesh face = square_face({mapped(0, 0), mapped(70, 0), mapped(70, 20), mapped(0, 20)});
  const StudiomdlLimits limits;
  for (const int side : {16, 64, 1024}) {
    SCOPED_TRACE(side);
    TextureSize size{side, side, false};
    size.one_colour = true;
    const FittedCoordinates fitted = fit_coordinates(face, {size}, limits);
    ASSERT_EQ(fitted.mesh.triangle_count(), 2u);
    EXPECT_EQ(fitted.added_triangles, 0);
    EXPECT_TRUE(fitted.unfittable.empty());
    for (std::size_t i = 0; i < face.corners.size(); ++i) {
      const FitCorner& c = fitted.mesh.corners[i];
      EXPECT_EQ(c.position, face.corners[i].position);
      EXPECT_GE(c.u, 0.0);
      EXPECT_LE(c.u, 1.0);
      EXPECT_GE(c.v, 0.0);
      EXPECT_LE(c.v, 1.0);
      // A picture whose one repeat is over the skin budget is drawn from
      // one texel.
      if (side == 1024) {
        EXPECT_TRUE(c.u == 0.0 && c.v == 0.0);
      }
    }
  }
  // Within one repeat: moved by whole repeats, as any texture.
  const FitMesh small = square_face({corner(0, 0, 0, 5.25, -3.5), corner(2, 0, 0, 5.75, -3.5),
                                     corner(2, 2, 0, 5.75, -3.0), corner(0, 2, 0, 5.25, -3.0)});
  TextureSize size{64, 64, false};
  size.one_colour = true;
  const FitMesh moved = fit_coordinates(small, {size}, limits).mesh;
  for (std::size_t i = 0; i < small.corners.size(); ++i) {
    EXPECT_EQ(moved.corners[i].u, small.corners[i].u - 5);
    EXPECT_EQ(moved.corners[i].v, small.corners[i].v + 4);
  }
}

TEST(FitCoordinates, CutsLeaveNoCornerOnTheInsideOfANeighboursEdgeOfTheSameTexture) {
  // A floor cut along its repeat lines, with two walls standing on its
  // edges: one of the floor's texture (spelt otherwise: the same mesh of the
  // compiler), within one repeat and left uncut, on the edge x = 70 from
  // (70, 0) to (70, 20); one of a texture of one colour on the edge x = 0.
  test::FitMeshBuilder b;
  const std::array<FitCorner, 4> floor{mapped(0, 0), mapped(70, 0), mapped(70, 20), mapped(0, 20)};
  b.triangle("FLOOR", {floor[0], floor[1], floor[2]});
  b.triangle("FLOOR", {floor[0], floor[2], floor[3]});
  b.face();
  const std::array<double, 3> east{1, 0, 0};
  b.triangle("floor", {corner(70, 0, 0, 0, 0, east), corner(70, 0, 30, 0, 0.5, east),
                       corner(70, 20, 30, 0.5, 0.5, east)});
  b.triangle("floor", {corner(70, 0, 0, 0, 0, east), corner(70, 20, 30, 0.5, 0.5, east),
                       corner(70, 20, 0, 0.5, 0, east)});
  // A T-junction of the level itself: the ledge's corner on the wall's top
  // edge, left to the stage that leaves out hidden faces.
  b.face();
  b.triangle("floor", {corner(70, 10, 30, 0, 0, east), corner(60, 10, 30, 0, 0.5, east),
                       corner(60, 15, 30, 0.5, 0.5, east)});
  b.face();
  const std::array<double, 3> west{-1, 0, 0};
  b.triangle("WALL", {corner(0, 0, 0, 0, 0, west), corner(0, 20, 30, 1, 1, west),
                      corner(0, 0, 30, 0, 1, west)});
  b.triangle("WALL", {corner(0, 0, 0, 0, 0, west), corner(0, 20, 0, 1, 0, west),
                      corner(0, 20, 30, 1, 1, west)});
  TextureSize wall{64, 64, false};
  wall.one_colour = true;
  // Every cut of the floor's u lines meets the walls only at the floor's
  // own corners, but the v lines reach them.
  const TextureSize floor_size{512, 512, false};
  const FittedCoordinates fitted =
      fit_coordinates(b.mesh, {floor_size, floor_size, wall}, StudiomdlLimits{});
  const FitMesh& out = fitted.mesh;
  std::size_t east_wall = 0, west_wall = 0;
  for (std::size_t t = 0; t < out.triangle_count(); ++t) {
    east_wall += out.face_of[t] == 1;
    west_wall += out.face_of[t] == 3;
  }
  EXPECT_GT(out.triangle_count(), 10u);
  // The one corner left on the inside of an edge of its texture is the
  // ledge's.
  EXPECT_EQ(test::t_junctions(test::fit_survey(out)), 1u);
  // The wall of the floor's texture took the floor's corners on its edge;
  // the other mesh's wall did not need them.
  EXPECT_GT(east_wall, 2u);
  EXPECT_EQ(west_wall, 2u);
  double area_sum = 0;
  for (std::size_t t = 0; t < out.triangle_count(); ++t)
    if (out.face_of[t] == 0) area_sum += area(out.triangle(t));
  EXPECT_NEAR(area_sum, 70.0 * 20.0, 1e-6);
}

// A sloped parallelogram whose corners carry rounding noise of joined
// faces: a cut line runs a hair off two of its corners, so a piece holds
// two corners twice over within a hair. Its triangles still cover it.
TEST(FitCoordinates, CornersTwiceWithinAHairLoseNoSurface) {
  const FitCorner a = corner(3039.9999999999995, 1920, -376, -47.999999999999993, -3);
  const FitCorner b = corner(3168, 1920, -504, -50, -5);
  const FitCorner c = corner(3295.9999999999995, 1856, -504.00000000000006, -51.999999999999993,
                             -5.0000000000000009);
  const FitCorner d = corner(3168, 1856, -376.00000000000028, -50, -3.0000000000000044);
  const StudiomdlLimits limits;
  const FittedCoordinates fitted = fit_coordinates(square_face({a, b, c, d}), {TextureSize{64, 64, false}}, limits);
  double total = 0;
  for (const test::SurveyTriangle& t : test::fit_survey(fitted.mesh))
    total += 0.5 * mag(cross(t.corners[1] - t.corners[0], t.corners[2] - t.corners[0]));
  // |(b - a) x (d - a)|: (128, 0, -128) x (128, -64, 0).
  EXPECT_NEAR(total, std::sqrt(8192.0 * 8192.0 * 2 + 16384.0 * 16384.0), 1e-6);
}

}  // namespace
}  // namespace quarvel
