/*
 * Checks how a model's origin is worked out from the chosen place, an optional ORIGIN brush, the
 * mesh's bounds and the typed offset, and that the result is right both as text and as numbers.
 * The later tests cover the bounds that feed this calculation, measured in the axes the mesh is
 * written in, and the words that name a place.
 */
#include "app/model_origin.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <stdexcept>

namespace quarvel {
namespace {

// Relies on take widening the bounds to hold each point, so two opposite corners are enough.
Bounds box(const Vector3D& low, const Vector3D& high) {
  Bounds b;
  b.take(low);
  b.take(high);
  return b;
}

TEST(ModelOrigin, PlaceOffsetAndOriginBrush) {
  struct Case {
    const char* name;
    OriginPlace place;
    std::optional<Vector3D> origin_brush;
    std::vector<std::string> offset;
    std::string text;
    std::array<double, 3> point;
  };
  // Stands off the floor, so that the centre (z = 96) and the bottom (z = 64) differ from each
  // other and from the level's origin.
  const Bounds raised = box({-16, -16, 64}, {16, 16, 128});
  // An ORIGIN brush takes precedence over every place, and the offset is added to whichever point
  // was chosen: 1000 - 1000, -8 + 0.25 and 32 + 10 give 0, -7.75 and 42. Sums are rounded to six
  // decimals, so 0.1 + 0.2 gives 0.3 and not 0.30000000000000004. Only the level place without a
  // brush passes the typed text through.
  const std::vector<Case> cases{
      {"level keeps the offset as typed", OriginPlace::level, {}, {"1", "2.50", "-3"},
       "1 2.50 -3", {1, 2.5, -3}},
      {"level without offset", OriginPlace::level, {}, {"0", "0", "0"}, "0 0 0", {0, 0, 0}},
      {"centre of the bounds", OriginPlace::center, {}, {"0", "0", "0"}, "0.0 0.0 96.0",
       {0, 0, 96}},
      {"centre of the bottom face", OriginPlace::bottom, {}, {"0", "0", "0"}, "0.0 0.0 64.0",
       {0, 0, 64}},
      {"offset added", OriginPlace::bottom, {}, {"1", "2.5", "-3"}, "1.0 2.5 61.0", {1, 2.5, 61}},
      {"ORIGIN brush wins over the level", OriginPlace::level, Vector3D(1000, -8, 32),
       {"0", "0", "0"}, "1000.0 -8.0 32.0", {1000, -8, 32}},
      {"ORIGIN brush wins over the centre", OriginPlace::center, Vector3D(1000, -8, 32),
       {"0", "0", "0"}, "1000.0 -8.0 32.0", {1000, -8, 32}},
      {"ORIGIN brush with offset", OriginPlace::bottom, Vector3D(1000, -8, 32),
       {"-1000", "0.25", "1e1"}, "0.0 -7.75 42.0", {0, -7.75, 42}},
      {"the sum to millionths, as the positions are written", OriginPlace::center,
       Vector3D(0.1, 0, 0), {"0.2", "0", "0"}, "0.3 0.0 0.0", {0.3, 0, 0}},
      {"millionths kept", OriginPlace::center, Vector3D(0.1234567, 0, 0), {"0", "0", "0"},
       "0.123457 0.0 0.0", {0.123457, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelOrigin origin = model_origin(c.place, c.origin_brush, raised, c.offset);
    EXPECT_EQ(origin.text, c.text);
    // Exact comparison works because the point is rounded like the text.
    EXPECT_EQ(origin.point, c.point);
  }
  // Bounds of positions a hair off whole numbers, as plane intersections
  // give them, make a whole-numbered centre.
  const Bounds nearly = box({-0.00000000000003, -40, 0}, {95.99999999999997, 0, 32});
  // The middle of x is about 47.99999999999997, which rounding turns into 48.
  const ModelOrigin centre = model_origin(OriginPlace::center, {}, nearly, {"0", "0", "0"});
  EXPECT_EQ(centre.text, "48.0 -20.0 16.0");
  // A huge coordinate has to come through the rounding unchanged.
  const ModelOrigin far =
      model_origin(OriginPlace::level, Vector3D(1e300, 0, 0), raised, {"0", "0", "0"});
  EXPECT_EQ(far.point[0], 1e300);
}

TEST(ModelOrigin, OffsetKeepsItsTextAtTheLevelOrigin) {
  const Bounds raised = box({-16, -16, 64}, {16, 16, 128});
  // No sum is made here, so the plus sign, the trailing zeros and the minus of -0 all survive in
  // the text. The point holds the parsed numbers, where -0 compares equal to 0.
  const ModelOrigin kept = model_origin(OriginPlace::level, {}, raised, {"+1", "2.000", "-0"});
  EXPECT_EQ(kept.text, "+1 2.000 -0");
  EXPECT_EQ(kept.point, (std::array<double, 3>{1, 2, 0}));
  // The offset must have three parts; two raise a logic_error.
  EXPECT_THROW(model_origin(OriginPlace::center, {}, raised, {"1", "2"}), std::logic_error);
}

TEST(ModelOrigin, WrittenBoundsTurnObjMeshes) {
  MeshStore mesh;
  const MeshIndex n = mesh.add_normal({0, 0, 1});
  const MeshIndex a = mesh.add_corner({1, 2, 3}, {}, n);
  const MeshIndex b = mesh.add_corner({-4, 5, -6}, {}, n);
  const MeshIndex c = mesh.add_corner({7, -8, 9}, {}, n);
  // If unused corners were counted, the upper bounds below would be 1000.
  mesh.add_corner({1000, 1000, 1000}, {}, n);  // no triangle's corner
  mesh.add_triangle(a, b, c, mesh.texture_index("A"));
  const Bounds level = written_bounds(mesh, false);
  EXPECT_EQ(level.low, Vector3D(-4, -8, -6));
  EXPECT_EQ(level.high, Vector3D(7, 5, 9));
  // y-up: (x, y, z) is written (x, -z, y).
  const Bounds obj = written_bounds(mesh, true);
  // Turned, the corners are (1, -3, 2), (-4, 6, 5) and (7, -9, -8). Negating z swaps its limits,
  // so the old highest z of 9 becomes the lowest y of -9.
  EXPECT_EQ(obj.low, Vector3D(-4, -9, -8));
  EXPECT_EQ(obj.high, Vector3D(7, 6, 5));
  EXPECT_TRUE(written_bounds(MeshStore{}, false).empty);
}

// The words must match exactly, case included; others give no place instead of a default.
TEST(ModelOrigin, PlaceWords) {
  EXPECT_EQ(origin_place_named("level"), OriginPlace::level);
  EXPECT_EQ(origin_place_named("center"), OriginPlace::center);
  EXPECT_EQ(origin_place_named("bottom"), OriginPlace::bottom);
  EXPECT_EQ(origin_place_named("centre"), std::nullopt);
  EXPECT_EQ(origin_place_named("Center"), std::nullopt);
}

}  // namespace
}  // namespace quarvel
