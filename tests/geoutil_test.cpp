#include "formats/brush_plane.hpp"
#include "geometry/geoutil.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "support/print_vector.hpp"

namespace quarvel {
namespace {

using Positions = std::vector<Vector3D>;

TEST(Plane, FromThreePointsInBrushOrder) {
  TextureRecord crate;
  crate.name = "CRATE1";
  // The fourth point has no effect. The first three are stored in reverse, and the normal follows
  // the reversed order: (0, 128, 0) x (-128, 128, 0) has a positive z, while the order as given
  // would point down.
  const Plane p({{-64, 64, 64}, {64, 64, 64}, {64, -64, 64}, {999, 999, 999}}, crate);
  EXPECT_EQ(p.normal, Vector3D(0, 0, 1));
  // d is the dot product of the unit normal with a point on the plane: 1 * 64.
  EXPECT_EQ(p.d, 64.0);
  EXPECT_EQ(p.plane_points[0], Vector3D(64, -64, 64));
  EXPECT_EQ(p.plane_points[1], Vector3D(64, 64, 64));
  EXPECT_EQ(p.plane_points[2], Vector3D(-64, 64, 64));
  EXPECT_EQ(p.texture.name, "CRATE1");
  EXPECT_EQ(p.nd().first, p.normal);
  EXPECT_EQ(Plane({{-64, 64, 64}, {64, 64, 64}, {64, -64, 64}}).texture.name, "");
}

// The cases place the tolerance between 1e-11 and 1e-9: a point off by the smaller amount counts
// as on the plane (0), by the larger as in front (1) or behind (-1).
TEST(Plane, PointRelationUsesTheDistanceTolerance) {
  const Plane p({{-64, 64, 64}, {64, 64, 64}, {64, -64, 64}});
  const struct {
    Vector3D point;
    int relation;
  } cases[] = {
      {{0, 0, 100}, 1},          {{0, 0, 0}, -1},         {{5, 5, 64}, 0},
      {{0, 0, 64 + 1e-11}, 0},   {{0, 0, 64 - 1e-11}, 0}, {{0, 0, 64 + 1e-9}, 1},
      {{0, 0, 64 - 1e-9}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(point_relation(p, c.point), c.relation) << c.point.z();
  // Only the offset along the normal counts: 100 - 64 = 36, whatever x and y are.
  EXPECT_EQ(distance_to_point(p, {7, -3, 100}), 36.0);
}

TEST(Plane, NormalsFromPointsAndCollinearFailure) {
  const Vector3D o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
  // The raw cross product keeps its length, here 2 * 3 = 6; plane_normal scales it to 1.
  EXPECT_EQ(segments_cross(o, {2, 0, 0}, {0, 3, 0}), Vector3D(0, 0, 6));
  EXPECT_EQ(plane_normal(o, x, y), Vector3D(0, 0, 1));
  const auto [n, d] = points_to_plane(o, x, y);
  EXPECT_EQ(n, Vector3D(0, 0, 1));
  EXPECT_EQ(d, 0.0);

  // Points on one line have a zero cross product, which cannot be scaled to length 1.
  const Positions collinear{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_THROW(plane_normal(collinear[0], collinear[1], collinear[2]), ZeroDivisionError);
  // The braces matter: Plane(collinear) as a statement would declare a new variable named
  // collinear instead of building a plane from the points.
  EXPECT_THROW(Plane{collinear}, ZeroDivisionError);
}

TEST(Plane, IntersectionOfThreePlanes) {
  // A plane holds the points whose dot product with its normal equals d, so these are x = 1, y = 2
  // and z = 3.
  const HessianPlane px({1, 0, 0}, 1), py({0, 1, 0}, 2), pz({0, 0, 1}, 3);
  EXPECT_EQ(intersection_3planes(px, py, pz), Vector3D(1, 2, 3));
  const HessianPlane parallel_to_px({-1, 0, 0}, 5);
  EXPECT_EQ(intersection_3planes(px, py, parallel_to_px), std::nullopt);
  // Normals all perpendicular to one line (here the z axis) meet nowhere either.
  const HessianPlane slanted(normalized(Vector3D(1, 1, 0)), 0);
  EXPECT_EQ(intersection_3planes(px, py, slanted), std::nullopt);
}

TEST(Plane, IntersectionKeepsItsOrderOfOperations) {
  // Regrouping the sum, or multiplying by 1/den, changes the last bit of
  // this corner.
  const Plane p1({{-63, -11, -9}, {-22, -22, 10}, {16, -14, -12}});
  const Plane p2({{-18, -14, 34}, {12, -59, 28}, {42, -22, -27}});
  const Plane p3({{3, -48, 20}, {13, -64, 22}, {-48, 15, 26}});
  // Checking the first plane by itself helps tell a change in plane building from one in the
  // intersection.
  EXPECT_EQ(p1.normal, Vector3D(-0.050295877337411865, -0.9075611643995208, -0.4168969388189917));
  EXPECT_EQ(p1.d, 16.9038855300226);
  EXPECT_EQ(intersection_3planes(p1, p2, p3),
            Vector3D(-60.44640142974685, -66.75035137656043, 112.05730129250855));
}

TEST(GeometricCenter, AveragesAndFailsOnEmpty) {
  EXPECT_EQ(geometric_center({{1, 2, 3}, {3, 2, 1}, {-1, -1, -1}}), Vector3D(1, 1, 1));
  // Dividing doubles by a count of 0 would quietly give NaN, so this failure has to be raised
  // explicitly.
  EXPECT_THROW(geometric_center({}), ZeroDivisionError);
}

TEST(SortVertices, OrdersCounterClockwiseAboutTheNormal) {
  const struct {
    Positions input;
    Vector3D normal;
    Positions expected;
  } cases[] = {
      {{{1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}},
       {0, 0, 1},
       {{-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}},
      {{{1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}},
       {0, 0, -1},
       {{1, -1, 0}, {-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}},
      {{{64, -64, 0}, {-64, -64, 0}, {64, 64, 0}, {-64, 64, 0}},
       {0, 0, -1},
       {{-64, -64, 0}, {-64, 64, 0}, {64, 64, 0}, {64, -64, 0}}},
  };
  for (const auto& c : cases) {
    // Sort a copy, because the table is const and the function reorders its argument. In these
    // cases the first input corner comes out last.
    Positions vs = c.input;
    EXPECT_EQ(sort_vertices(vs, c.normal), c.expected) << c.normal.z();
  }
}

TEST(SortVertices, WalksClockwiseInPlaceAndReturnsTheReversal) {
  Positions vs{{1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}};
  const Positions result = sort_vertices(vs, {0, 0, 1});
  // The first corner keeps its place in the clockwise walk, which is why it ends up last in the
  // returned reversal.
  EXPECT_EQ(vs, (Positions{{1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {-1, 1, 0}}));
  EXPECT_EQ(result, (Positions{vs.rbegin(), vs.rend()}));
}

// Faces of few corners and of many (those keep no directions) alike: the
// corners of a regular polygon, listed scrambled, come out counter-clockwise;
// with its centre among them the ordering fails.
TEST(SortVertices, OrdersFacesOfFewAndManyCorners) {
  // Even counts, each corner opposite another: the centre is exactly 0.
  for (const std::size_t n : {6u, 14u, 16u, 40u}) {
    Positions circle(n);
    for (std::size_t k = 0; k < n / 2; ++k) {
      const double angle = 6.283185307179586 * static_cast<double>(k) / static_cast<double>(n);
      // Whole-number coordinates add up without rounding error, so opposite corners cancel
      // exactly.
      circle[k] = {std::round(std::cos(angle) * 1000.0), std::round(std::sin(angle) * 1000.0), 0};
      circle[k + n / 2] = {-circle[k].x(), -circle[k].y(), 0};
    }
    Positions scrambled;
    // 11 shares no factor with 6, 14, 16 or 40, so the stride visits each corner once; for n = 6
    // the order is 3, 2, 1, 0, 5, 4. A new count must not be a multiple of 11.
    for (std::size_t k = 0; k < n; ++k) scrambled.push_back(circle[(k * 11 + 3) % n]);
    const Positions result = sort_vertices(scrambled, {0, 0, 1});
    ASSERT_EQ(result.size(), n);
    // The starting corner depends on the input order, so find it first and compare the rest as a
    // rotation of the circle.
    const auto at = std::find(circle.begin(), circle.end(), result[0]) - circle.begin();
    for (std::size_t k = 0; k < n; ++k)
      EXPECT_EQ(result[k], circle[(static_cast<std::size_t>(at) + k) % n])
          << n << " corners, " << k;

    Positions with_centre = scrambled;
    // Adding the origin leaves the average at the origin, so this vertex has a zero-length
    // direction from the centre.
    with_centre.insert(with_centre.begin() + 2, Vector3D(0, 0, 0));
    EXPECT_THROW(sort_vertices(with_centre, {0, 0, 1}), ZeroDivisionError) << n;
  }
}

TEST(SortVertices, CoincidentPositionsFail) {
  Positions same{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}};
  // The centre falls on the points themselves, so no direction from it has a length.
  EXPECT_THROW(sort_vertices(same, {0, 0, 1}), ZeroDivisionError);
  // Only two distinct positions: no orientation can be judged.
  Positions two{{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}};
  // The centre is (2, 0, 0) and the directions run only along x, so no three points span a plane.
  EXPECT_THROW(sort_vertices(two, {0, 0, 1}), ZeroDivisionError);
  Positions none;
  // With no vertices, the centre itself cannot be averaged.
  EXPECT_THROW(sort_vertices(none, {0, 0, 1}), ZeroDivisionError);
}

// A square pyramid in brush form: every plane's points run clockwise as seen
// from outside. Rebuilding its faces the way the brush readers do finds the
// apex once per triple of side planes, three times in every side face.
TEST(SortVertices, PyramidSideFaceWithRepeatedApex) {
  const Vector3D apex(0, 0, 64);
  const std::vector<Plane> planes{
      Plane({{0, 64, 0}, {0, 0, 0}, {64, 0, 0}}),      // base, facing down
      Plane({{64, 64, 0}, apex, {-64, 64, 0}}),        // +y side
      Plane({{-64, 64, 0}, apex, {-64, -64, 0}}),      // -x side
      Plane({{-64, -64, 0}, apex, {64, -64, 0}}),      // -y side
      Plane({{64, -64, 0}, apex, {64, 64, 0}}),        // +x side
  };
  std::vector<Positions> collected(planes.size());
  for (std::size_t i = 0; i < planes.size(); ++i)
    for (std::size_t j = i + 1; j < planes.size(); ++j)
      for (std::size_t k = j + 1; k < planes.size(); ++k) {
        const auto p = intersection_3planes(planes[i], planes[j], planes[k]);
        if (!p) continue;
        bool outside = false;
        for (const auto& plane : planes) outside = outside || point_relation(plane, *p) == 1;
        if (outside) continue;
        for (std::size_t f : {i, j, k}) collected[f].push_back(*p);
      }

  Positions side = collected[1];
  EXPECT_EQ(side, (Positions{{-64, 64, 0}, {64, 64, 0}, apex, apex, apex}));
  const Positions ordered = sort_vertices(side, planes[1].normal);
  EXPECT_EQ(ordered, (Positions{apex, apex, apex, {64, 64, 0}, {-64, 64, 0}}));
  // Counter-clockwise as seen from the tip of the side's outward normal.
  EXPECT_EQ(plane_normal(apex, {64, 64, 0}, {-64, 64, 0}), planes[1].normal);

  const auto triangles = triangulate_face(ordered);
  ASSERT_EQ(triangles.size(), 1u);
  // The apex is the first of its three copies.
  EXPECT_EQ(triangles[0], (CornerTriple{0, 3, 4}));
}

TEST(InvalidSolidException, TextListsTheVerticesInShortestForm) {
  const InvalidSolidException e("Triangulation failed",
                                {{64, -0.0, 0.1}, {1e-05, 1e16, -2.5}});
  // The text joins the message and the vertex list, while message() returns the first part alone.
  // Whole numbers keep a trailing .0 and negative zero keeps its sign.
  EXPECT_STREQ(e.what(),
               "Triangulation failed\nVertices:\n"
               "[(64.0, -0.0, 0.1), (1e-05, 1e+16, -2.5)]");
  EXPECT_EQ(e.message(), "Triangulation failed");
  EXPECT_EQ(e.vertices().size(), 2u);
  EXPECT_STREQ(e.kind(), "InvalidSolidException");
}

}  // namespace
}  // namespace quarvel
