#include "formats/standard_projection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "formats/map_faces.hpp"
#include "geometry/geoutil.hpp"

namespace quarvel {
namespace {

TEST(StandardProjection, BaseAxisRowGoesByTheDominantComponentTiesToZThenX) {
  const double h = std::sqrt(0.5);
  const double t = 1 / std::sqrt(3.0);
  const struct {
    Vector3D normal;
    int row;
  } cases[] = {
      {{0, 0, 1}, 0},   {{0, 0, -1}, 1}, {{1, 0, 0}, 2},   {{-1, 0, 0}, 3},
      {{0, 1, 0}, 4},   {{0, -1, 0}, 5}, {{0.6, 0.8, 0}, 4}, {{0.8, -0.6, 0}, 2},
      {{-0.1, 0.3, -0.9}, 1},
      // Exact 45 degree ties: Z before X before Y, the sign never matters.
      {{h, 0, h}, 0},   {{-h, 0, -h}, 1}, {{h, h, 0}, 2},  {{-h, -h, 0}, 3},
      {{0, -h, h}, 0},  {{h, -h, 0}, 2}, {{-h, h, 0}, 3},  {{t, t, t}, 0},
      {{-t, -t, -t}, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(base_axis_row(c.normal), c.row)
        << c.normal.x() << " " << c.normal.y() << " " << c.normal.z();
}

TEST(StandardProjection, SineAndCosineAreExactAtRightAngles) {
  // Read through a volatile so that the expected values below come from the
  // run-time library, as the converter's own do, not from the compiler's
  // folding (the two differ in the last bits on some C libraries).
  volatile double pi_at_run_time = std::numbers::pi;
  const double pi = pi_at_run_time;
  const struct {
    double degrees, sin, cos;
  } cases[] = {
      {0, 0, 1},
      {90, 1, 0},
      {180, 0, -1},
      {270, -1, 0},
      // Not special-cased: the plain conversion to radians.
      {30, 0.49999999999999994, 0.8660254037844387},
      {-90, std::sin(-90.0 / 180 * pi), std::cos(-90.0 / 180 * pi)},
      {360, std::sin(360.0 / 180 * pi), 1},
  };
  for (const auto& c : cases) {
    const auto [s, co] = rotation_sin_cos(c.degrees);
    EXPECT_EQ(s, c.sin) << c.degrees;
    EXPECT_EQ(co, c.cos) << c.degrees;
  }
  EXPECT_NE(rotation_sin_cos(-90).second, 0.0);
  EXPECT_NE(rotation_sin_cos(360).first, 0.0);
}

TEST(StandardProjection, AxesOfEveryRowTurnedByTheRotation) {
  const struct {
    Vector3D normal;
    double angle;
    Vector3D right, down;
  } cases[] = {
      {{0, 0, 1}, 0, {1, 0, 0}, {0, -1, 0}},
      {{0, 0, -1}, 0, {1, 0, 0}, {0, -1, 0}},
      {{1, 0, 0}, 0, {0, 1, 0}, {0, 0, -1}},
      {{-1, 0, 0}, 0, {0, 1, 0}, {0, 0, -1}},
      {{0, 1, 0}, 0, {1, 0, 0}, {0, 0, -1}},
      {{0, -1, 0}, 0, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, 1}, 90, {0, 1, 0}, {1, 0, 0}},
      {{-1, 0, 0}, 180, {0, -1, 0}, {0, 0, 1}},
      {{0, 1, 0}, 270, {0, 0, -1}, {-1, 0, 0}},
      {{0, 0, 1}, 30, {0.8660254037844387, 0.49999999999999994, 0},
       {0.49999999999999994, -0.8660254037844387, 0}},
  };
  for (const auto& c : cases) {
    const TextureAxes axes = standard_texture_axes(c.normal, c.angle);
    EXPECT_EQ(Vector3D(axes.right), c.right) << c.angle;
    EXPECT_EQ(Vector3D(axes.down), c.down) << c.angle;
  }
}

// The worked examples: a plane line's texture record with the standard axes,
// through the unchanged corner formula of the .map faces.
TEST(StandardProjection, WorkedExamplesThroughTheMapCornerFormula) {
  const struct {
    std::vector<Vector3D> plane;  // three points in file order
    double shiftx, shifty, angle, scalex, scaley;
    int width, height;
    Vector3D corner, stored;
  } cases[] = {
      // ( 480 1088 928 ) ( 480 1089 928 ) ( 480 1088 929 ) OUT_WALL4B 0 32 0 1 1
      {{{480, 1088, 928}, {480, 1089, 928}, {480, 1088, 929}}, 0, 32, 0, 1, 1, 64, 64,
       {480, 1088, 928}, {17, 14, 0}},
      {{{480, 1088, 928}, {480, 1089, 928}, {480, 1088, 929}}, 0, 32, 0, 1, 1, 64, 64,
       {480, 1488, 944}, {23.25, 14.25, 0}},
      // A floor turned by 30 degrees.
      {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 0, 0, 30, 1, 1, 64, 64, {64, 0, 0},
       {0.8660254037844387, -0.49999999999999994, 0}},
      // A wall facing -y turned by 90 degrees, shifted and scaled.
      {{{0, -64, 0}, {0, -64, 1}, {1, -64, 0}}, 16, 8, 90, 2, 1, 64, 32, {10, -64, 40},
       {0.5625, -0.5625, 0}},
  };
  for (const auto& c : cases) {
    TextureRecord texture;
    texture.name = "T";
    texture.shiftx = c.shiftx;
    texture.shifty = c.shifty;
    texture.angle = c.angle;
    texture.scalex = c.scalex;
    texture.scaley = c.scaley;
    texture.width = c.width;
    texture.height = c.height;
    const Plane plane(c.plane, texture);
    const TextureAxes axes = standard_texture_axes(plane.normal, c.angle);
    texture.rightaxis = axes.right;
    texture.downaxis = axes.down;
    // A small triangle in the plane with the corner as one of its points.
    const Vector3D a = c.corner;
    const Vector3D e1 = plane.plane_points[1] - plane.plane_points[0];
    const Vector3D e2 = plane.plane_points[2] - plane.plane_points[0];
    const map::Face face({a, a + e1, a + e2}, texture, plane.normal);
    bool seen = false;
    for (const PolyPoint& corner : face.polypoints) {
      if (!(corner.v == a)) continue;
      seen = true;
      EXPECT_EQ(corner.t, c.stored) << a.x() << " " << a.y() << " " << a.z();
    }
    EXPECT_TRUE(seen);
  }
}

}  // namespace
}  // namespace quarvel
