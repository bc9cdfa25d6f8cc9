/*
 * Checks how brush faces turn stored texture data into corner records, and when an entity keeps
 * its origin. Face projects each vertex on the texture axes and takes its normal from three plane
 * points, while JFace receives finished coordinates and a normal. Expected coordinates are
 * compared exactly, with no tolerance, so the order of the arithmetic is part of what is tested.
 */
#include "formats/brush_faces.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "formats/scene.hpp"

namespace quarvel {
namespace {

// Narrows to float; the texture helper takes doubles, so the value is widened again with its float
// rounding kept, as for a number read from a float field.
float f32(double x) { return static_cast<float>(x); }

TextureRecord texture(Triple right, Triple down, double shiftx, double shifty, double scalex,
                      double scaley, int width, int height) {
  TextureRecord t;
  t.name = "CRATE";
  t.rightaxis = right;
  t.downaxis = down;
  t.shiftx = shiftx;
  t.shifty = shifty;
  t.scalex = scalex;
  t.scaley = scaley;
  t.width = width;
  t.height = height;
  return t;
}

// Three points on the plane z = 0, in an order that gives the normal (0, 0, 1).
const std::array<Vector3D, 3> kFloorPoints{Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0)};

TEST(Face, PlanarProjection) {
  struct Case {
    const char* name;
    Vector3D vertex;
    TextureRecord texture;
    double u, v;
  };
  const Triple x{1, 0, 0};
  const Triple minus_z{0, 0, -1};
  // The results follow u = (vertex · right + shift x scale) / scale / width, and v likewise with
  // the down axis and height, then negated. In the second case u is (32 + 8 x 2) / 2 / 64 = 0.375.
  // In the first, v is 16 · -1 = -16, over 64 and negated: 0.25. The third doubles the right axis,
  // so 64 / 64 = 1.0, and its y of 5 changes nothing because both axes have y 0.
  const std::vector<Case> cases{
      {"axes through the vertex", {32, 0, 16}, texture(x, minus_z, 0, 0, 1, 1, 64, 64), 0.5, 0.25},
      {"shift multiplied by the scale before the division",
       {32, 0, 16}, texture(x, minus_z, 8, 0, 2, 1, 64, 64), 0.375, 0.25},
      {"vertex off the texture plane, axis not unit",
       {32, 5, 16}, texture({2, 0, 0}, minus_z, 0, 0, 1, 1, 64, 64), 1.0, 0.25},
      // Values from float fields; the last bits follow the order of operations.
      {"float shifts and scales", {32, 5, 16},
       texture(x, minus_z, f32(0.1), f32(0.3), f32(0.7), f32(0.3), 64, 32), 0.7158482264732107,
       1.6572916000667572},
  };
  for (const auto& c : cases) {
    const Face face({c.vertex}, kFloorPoints, c.texture);
    ASSERT_EQ(face.polypoints.size(), 1u) << c.name;
    const PolyPoint& p = face.polypoints[0];
    EXPECT_EQ(p.v, c.vertex) << c.name;
    EXPECT_EQ(p.t[0], c.u) << c.name;
    EXPECT_EQ(p.t[1], c.v) << c.name;
    EXPECT_EQ(p.t[2], 0.0) << c.name;
  }
}

TEST(Face, NormalFromPlanePointsAndOwnRecordPerCorner) {
  const Face face({{0, 0, 0}, {64, 0, 0}, {64, 64, 0}}, kFloorPoints,
                  texture({1, 0, 0}, {0, -1, 0}, 0, 0, 1, 1, 64, 64));
  EXPECT_EQ(face.plane_normal, Vector3D(0, 0, 1));
  ASSERT_EQ(face.polypoints.size(), 3u);
  EXPECT_EQ(face.vertices, (std::vector<Vector3D>{{0, 0, 0}, {64, 0, 0}, {64, 64, 0}}));
  for (const auto& p : face.polypoints) EXPECT_EQ(p.n, Vector3D(0, 0, 1));
  EXPECT_FALSE(face.view().shared_normal) << "each corner gets a normal record of its own";
}

TEST(Face, ZeroDivisorsAndCollinearPlanePointsFail) {
  const Triple x{1, 0, 0};
  const Triple minus_z{0, 0, -1};
  const std::vector<std::pair<const char*, TextureRecord>> zero{
      {"scale x", texture(x, minus_z, 0, 0, 0, 1, 64, 64)},
      {"scale y", texture(x, minus_z, 0, 0, 1, 0, 64, 64)},
      {"width", texture(x, minus_z, 0, 0, 1, 1, 0, 64)},
      {"height", texture(x, minus_z, 0, 0, 1, 1, 64, 0)},
  };
  for (const auto& [name, t] : zero) {
    try {
      Face({{32, 0, 16}}, kFloorPoints, t);
      // ADD_FAILURE records the miss and lets the loop go on to the other divisors, where FAIL
      // would leave the test.
      ADD_FAILURE() << name << ": no failure";
    } catch (const ZeroDivisionError& e) {
      EXPECT_STREQ(e.what(), "float division by zero") << name;
    }
  }
  // The edges (1, 1, 1) and (2, 2, 2) are parallel, so their cross product is zero and there is no
  // length to divide by.
  const std::array<Vector3D, 3> line{Vector3D(0, 0, 0), Vector3D(1, 1, 1), Vector3D(2, 2, 2)};
  EXPECT_THROW(Face({{32, 0, 16}}, line, texture(x, minus_z, 0, 0, 1, 1, 64, 64)),
               ZeroDivisionError);
}

TEST(JFace, StoredCoordinatesWithVNegated) {
  TextureRecord t;
  t.name = "CRATE";
  // Each point holds x, y, z, u, v. The record has no axes, scale or size set, as the stored u and
  // v are not projected or divided again.
  const JFace face({{1, 2, 3, 0.25, 0.75}, {4, 5, 6, 0.5, 0.0}}, t, Vector3D(0, 0, 2));
  EXPECT_EQ(face.vertices, (std::vector<Vector3D>{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(face.plane_normal, Vector3D(0, 0, 2)) << "used as stored, not normalised";
  ASSERT_EQ(face.polypoints.size(), 2u);
  EXPECT_EQ(face.polypoints[0].v, Vector3D(1, 2, 3));
  EXPECT_EQ(face.polypoints[0].t, Vector3D(0.25, -0.75, 0));
  // -0.0 compares equal to 0.0, so only the sign bit can show that the zero was negated.
  EXPECT_TRUE(std::signbit(face.polypoints[1].t[1])) << "v 0 gives -0.0";
  EXPECT_FALSE(face.view().shared_normal);
  EXPECT_EQ(face.polypoints[1].n, Vector3D(0, 0, 2));
}

TEST(SceneRecords, EntityKeepsItsOriginOnlyWithoutBrushes) {
  const Entity point({}, ColourRGB{1, 2, 3}, "info_player_start", 0, {}, Triple{1, 2, 3});
  ASSERT_TRUE(point.origin);
  EXPECT_EQ(*point.origin, (Triple{1, 2, 3}));
  // The brush has no faces at all; its presence in the list is enough to drop the origin.
  const Entity solid({std::make_shared<Brush>(std::vector<std::unique_ptr<BrushFace>>{},
                                              ColourRGB{0, 0, 0})},
                     ColourRGB{1, 2, 3}, "func_wall", 0, {}, Triple{1, 2, 3});
  EXPECT_FALSE(solid.origin);
}

}  // namespace
}  // namespace quarvel
