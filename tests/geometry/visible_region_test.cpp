#include "geometry/visible_region.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/hidden_faces.hpp"
#include "support/solid_boxes.hpp"

namespace quarvel {
namespace {

double area(const Polygon& p) { return mag(polygon_normal(p)) / 2.0; }

double total_area(const std::vector<Polygon>& pieces) {
  double sum = 0.0;
  for (const Polygon& piece : pieces) sum += area(piece);
  return sum;
}

bool near(const Vector3D& a, const Vector3D& b) { return mag(a - b) <= 1e-9; }

// True when p lies on the segment a-b, away from both ends.
bool inside_edge(const Vector3D& p, const Vector3D& a, const Vector3D& b) {
  const double along = dot(p - a, b - a) / dot(b - a, b - a);
  return along > 1e-9 && along < 1 - 1e-9 && mag(p - (a + (b - a) * along)) <= 1e-9;
}

// Every piece convex and turning as the face does, no corner twice, and no
// corner of a piece inside another's edge.
void expect_clean(const std::vector<Polygon>& pieces, const Vector3D& winding,
                  const std::string& name) {
  for (const Polygon& piece : pieces) {
    const std::size_t n = piece.size();
    ASSERT_GE(n, 3u) << name;
    EXPECT_GT(dot(polygon_normal(piece), winding), 0.0) << name;
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_FALSE(near(piece[i], piece[(i + 1) % n])) << name;
      const Vector3D turn = cross(piece[i] - piece[(i + n - 1) % n], piece[(i + 1) % n] - piece[i]);
      EXPECT_GE(dot(turn, winding), -1e-9) << name;
    }
    for (const Polygon& other : pieces)
      for (const Vector3D& p : other)
        for (std::size_t i = 0; i < n; ++i)
          EXPECT_FALSE(inside_edge(p, piece[i], piece[(i + 1) % n])) << name << ": a T-junction";
  }
}

std::vector<Vector3D> distinct_corners(const std::vector<Polygon>& pieces) {
  std::vector<Vector3D> corners;
  for (const Polygon& piece : pieces)
    for (const Vector3D& p : piece)
      if (std::none_of(corners.begin(), corners.end(), [&](const Vector3D& c) { return near(c, p); }))
        corners.push_back(p);
  return corners;
}

Polygon floor_square() { return {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}; }

TEST(VisibleRegion, CutFaceComesOutWithTheRegionsCornersOnly) {
  struct Case {
    const char* name;
    std::vector<SolidBrush> hiding;
    double area;
    std::vector<Vector3D> corners;  // every corner of the pieces, any order
    std::size_t most_pieces;
  };
  const std::vector<Case> cases{
      // A frame round the hole, with no corner on the floor's edges.
      {"box in the middle",
       {test::solid_box(1, 1, 0, 3, 3, 1)},
       12.0,
       {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}},
       4},
      {"box on the edge: a notch",
       {test::solid_box(1, -1, 0, 3, 1, 1)},
       14.0,
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {3, 1, 0}, {3, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
       3},
      {"two overlapping boxes: one hole",
       {test::solid_box(1, 1, 0, 2.5, 2.5, 1), test::solid_box(2, 2, 0, 3, 3, 1)},
       13.0,
       {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {2.5, 1, 0}, {2.5, 2, 0},
        {3, 2, 0}, {3, 3, 0}, {2, 3, 0}, {2, 2.5, 0}, {1, 2.5, 0}},
       6},
      {"box through a corner",
       {test::solid_box(-1, -1, 0, 1, 1, 1)},
       15.0,
       {{1, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 1, 0}, {1, 1, 0}},
       2},
      {"two boxes apart: two holes",
       {test::solid_box(0.5, 0.5, 0, 1.5, 1.5, 1), test::solid_box(2.5, 2.5, 0, 3.5, 3.5, 1)},
       14.0,
       {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0.5, 0.5, 0}, {1.5, 0.5, 0},
        {1.5, 1.5, 0}, {0.5, 1.5, 0}, {2.5, 2.5, 0}, {3.5, 2.5, 0}, {3.5, 3.5, 0},
        {2.5, 3.5, 0}},
       9},
  };
  for (const Case& c : cases) {
    std::vector<SolidBrush> brushes(1);
    brushes.insert(brushes.end(), c.hiding.begin(), c.hiding.end());
    const Polygon floor = floor_square();
    const std::vector<VisiblePart> parts = visible_parts(brushes, {{0, Vector3D(0, 0, 1), floor}});
    ASSERT_EQ(parts[0].fate, FaceFate::cut) << c.name;
    const std::vector<Polygon>& pieces = parts[0].pieces;
    EXPECT_NEAR(total_area(pieces), c.area, 1e-9) << c.name;
    EXPECT_LE(pieces.size(), c.most_pieces) << c.name;
    expect_clean(pieces, Vector3D(0, 0, 1), c.name);
    const std::vector<Vector3D> corners = distinct_corners(pieces);
    EXPECT_EQ(corners.size(), c.corners.size()) << c.name;
    for (const Vector3D& expected : c.corners)
      EXPECT_TRUE(std::any_of(corners.begin(), corners.end(),
                              [&](const Vector3D& p) { return near(p, expected); }))
          << c.name << ": no corner at " << expected[0] << " " << expected[1];
  }
}

// A wall facing -x: the region is found in its own plane and winding.
TEST(VisibleRegion, FaceOfAnyFacingKeepsItsWinding) {
  std::vector<SolidBrush> brushes(1);
  brushes.push_back(test::solid_box(-1, 1, 1, 0, 3, 3));
  const Polygon wall{{0, 0, 0}, {0, 0, 4}, {0, 4, 4}, {0, 4, 0}};
  const Vector3D winding = polygon_normal(wall);
  ASSERT_LT(winding[0], 0.0);
  const std::vector<VisiblePart> parts = visible_parts(brushes, {{0, Vector3D(-1, 0, 0), wall}});
  ASSERT_EQ(parts[0].fate, FaceFate::cut);
  EXPECT_NEAR(total_area(parts[0].pieces), 12.0, 1e-9);
  EXPECT_EQ(parts[0].pieces.size(), 4u);
  EXPECT_EQ(distinct_corners(parts[0].pieces).size(), 8u);
  expect_clean(parts[0].pieces, winding, "wall");
}

// A hole that touches the face's edge at one point has no outline of
// simple loops: the face keeps the pieces of its cut, all of its visible
// area.
TEST(VisibleRegion, HoleTouchingTheEdgeAtAPointKeepsTheCutsPieces) {
  const double r = 1.0 / std::sqrt(2.0);
  std::vector<SolidBrush> brushes(1);
  brushes.push_back(test::solid_brush({{Vector3D(r, r, 0), 4 * r},
                                       {Vector3D(r, -r, 0), 2 * r},
                                       {Vector3D(-r, r, 0), 0},
                                       {Vector3D(-r, -r, 0), -2 * r},
                                       {Vector3D(0, 0, 1), 1},
                                       {Vector3D(0, 0, -1), 0}},
                                      Vector3D(1, 0, 0), Vector3D(3, 2, 1)));
  const Polygon floor = floor_square();
  const std::vector<VisiblePart> parts = visible_parts(brushes, {{0, Vector3D(0, 0, 1), floor}});
  ASSERT_EQ(parts[0].fate, FaceFate::cut);
  EXPECT_NEAR(total_area(parts[0].pieces), 14.0, 1e-9);
}

TEST(VisibleRegion, PiecesThatDoNotTileCleanlyAreLeftAsTheyWere) {
  const Vector3D up(0, 0, 1);
  const Polygon face = floor_square();
  const std::vector<std::vector<Polygon>> cases{
      // The same piece twice: its edges run one way twice.
      {{{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 0}}, {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 0}}},
      // Pieces touching at a corner only: two edges leave it.
      {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}}},
      // Pieces overlapping with their outline closed: the cut into
      // triangles does not cover them once.
      {{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 4, 0}}, {{1, 0, 0}, {4, 0, 0}, {4, 4, 0}, {1, 4, 0}}},
  };
  for (const std::vector<Polygon>& pieces : cases) {
    std::vector<Polygon> kept = pieces;
    EXPECT_FALSE(region_pieces(face, up, kept));
    EXPECT_EQ(kept, pieces);
  }
}

}  // namespace
}  // namespace quarvel
