#include "app/fit/repeat_cut.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/fit/repeat_move.hpp"
#include "support/fit_mesh_builder.hpp"

namespace quarvel {
namespace {

using test::corner;

// The texture mapping of the triangle below: u spans 7 repeats, v spans 2.
double mapped_u(const std::array<double, 3>& p) { return 0.1 * p[0] + 0.37; }
double mapped_v(const std::array<double, 3>& p) { return 0.1 * p[1] + 0.01 * p[0] - 0.2; }

double area(const FitCorner* t) {
  const auto& a = t[0].position;
  const auto& b = t[1].position;
  const auto& c = t[2].position;
  return 0.5 * std::abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

FitCorner mapped(double x, double y) {
  FitCorner c = corner(x, y, 0, 0, 0);
  c.u = mapped_u(c.position);
  c.v = mapped_v(c.position);
  return c;
}

// Coordinates in [0, 1], cut at every repeat line.
RepeatWindow unit_window() {
  RepeatWindow w;
  w.u = {0.0, 1.0, 1, 0, 0};
  w.v = w.u;
  w.fits = true;
  return w;
}

TEST(RepeatCut, TriangleSpanningSevenByTwoRepeats) {
  const FitCorner triangle[3] = {mapped(0, 0), mapped(70, 0), mapped(0, 20)};
  struct Case {
    RepeatWindow window;
    std::size_t least_pieces;
  };
  const StudiomdlLimits limits;
  const std::vector<Case> cases{
      {choose_window(64, 64, limits), 4},  // strips of 2 repeats
      {choose_window(256, 256, limits), 4},
      {choose_window(512, 512, limits), 8},  // every repeat line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window.u.span());
    FitMesh out;
    ASSERT_TRUE(cut_into_window(triangle, c.window, {0, 0, 1}, 0, 7, out));
    EXPECT_GE(out.triangle_count(), c.least_pieces);
    double total = 0;
    for (std::size_t t = 0; t < out.triangle_count(); ++t) {
      const FitCorner* piece = out.triangle(t);
      total += area(piece);
      EXPECT_EQ(out.face_of[t], 7u);
      const double du = piece[0].u - mapped_u(piece[0].position);
      const double dv = piece[0].v - mapped_v(piece[0].position);
      EXPECT_NEAR(du, std::round(du), 1e-9);
      EXPECT_NEAR(dv, std::round(dv), 1e-9);
      for (int i = 0; i < 3; ++i) {
        // In the window, and the original mapping plus one whole-repeat
        // offset shared by the piece's corners.
        EXPECT_GE(piece[i].u, c.window.u.low);
        EXPECT_LE(piece[i].u, c.window.u.high);
        EXPECT_GE(piece[i].v, c.window.v.low);
        EXPECT_LE(piece[i].v, c.window.v.high);
        EXPECT_NEAR(piece[i].u - mapped_u(piece[i].position), du, 1e-9);
        EXPECT_NEAR(piece[i].v - mapped_v(piece[i].position), dv, 1e-9);
        EXPECT_EQ(piece[i].position[2], 0.0);
      }
    }
    EXPECT_NEAR(total, area(triangle), 1e-9 * area(triangle));
  }
}

TEST(RepeatCut, CornersMadeByACutLieOnTheLineWithTheFaceNormal) {
  // A smoothed triangle: the new corners get the face's normal.
  const FitCorner triangle[3] = {corner(0, 0, 0, 0.5, 0.5, {0, 0.6, 0.8}),
                                 corner(10, 0, 0, 1.5, 0.5, {0, 0, 1}),
                                 corner(0, 10, 0, 0.5, 0.75, {0.6, 0, 0.8})};
  const std::array<double, 3> normal = face_normal_of(triangle);
  EXPECT_NEAR(normal[2], 1.0, 1e-15);
  FitMesh out;
  ASSERT_TRUE(cut_into_window(triangle, unit_window(), normal, 0, 0, out));
  std::size_t on_line = 0;
  for (const FitCorner& c : out.corners)
    if (c.position[0] == 5.0 && c.position[1] == 0.0) {
      ++on_line;
      EXPECT_EQ(c.normal, normal);
      EXPECT_TRUE(c.u == 0.0 || c.u == 1.0);  // exactly on the line, moved or not
    }
  EXPECT_GE(on_line, 2u);
}

TEST(RepeatCut, FarTooManyRepeatsLeaveTheTriangleWhole) {
  const FitCorner triangle[3] = {corner(0, 0, 0, 0, 0), corner(1, 0, 0, 90000, 0),
                                 corner(0, 1, 0, 0, 1)};
  FitMesh out;
  EXPECT_FALSE(cut_into_window(triangle, unit_window(), {0, 0, 1}, 0, 0, out));
  EXPECT_EQ(out.triangle_count(), 0u);
}

// Past 2^53 repeats one repeat no longer moves a cut line (found by the RMF
// pipeline fuzz target: a tiny texture scale cut one triangle forever).
TEST(RepeatCut, CoordinatesBeyondDoublePrecisionEndTheCutting) {
  const double far = 1e16;  // doubles here are 2 apart: far + 1 is far
  const FitCorner triangle[3] = {corner(0, 0, 0, far, 0), corner(1, 0, 0, far + 4, 0),
                                 corner(0, 1, 0, far, 0.5)};
  FitMesh out;
  cut_into_window(triangle, unit_window(), {0, 0, 1}, 0, 0, out);
  EXPECT_LE(out.triangle_count(), 8u);
}

}  // namespace
}  // namespace quarvel
