#include "geometry/convex_polygon.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/hidden_faces.hpp"
#include "geometry/mesh_junctions.hpp"
#include "geometry/t_junctions.hpp"

namespace quarvel {
namespace {

const Vector3D kUp(0, 0, 1);

double area(const Polygon& p) { return mag(polygon_normal(p)) / 2.0; }

Polygon square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

TEST(ConvexPolygon, SplitKeepsCornersOnThePlaneOnBothSides) {
  const Polygon unit = square(0, 0, 1, 1);
  EXPECT_EQ(plane_side(unit, Vector3D(1, 0, 0), 2.0), PlaneSide::back);
  EXPECT_EQ(plane_side(unit, Vector3D(1, 0, 0), -1.0), PlaneSide::front);
  EXPECT_EQ(plane_side(unit, Vector3D(0, 0, 1), 0.0), PlaneSide::on);
  EXPECT_EQ(plane_side(unit, Vector3D(1, 0, 0), 1.0), PlaneSide::back);  // an edge on it
  ASSERT_EQ(plane_side(unit, Vector3D(1, 0, 0), 0.25), PlaneSide::both);
  Polygon front;
  Polygon back;
  split_polygon(unit, Vector3D(1, 0, 0), 0.25, front, back);
  EXPECT_EQ(front.size(), 4u);
  EXPECT_EQ(back.size(), 4u);
  EXPECT_DOUBLE_EQ(area(front), 0.75);
  EXPECT_DOUBLE_EQ(area(back), 0.25);
  // Through two corners: the diagonal goes to both halves.
  split_polygon(unit, normalized(Vector3D(1, -1, 0)), 0.0, front, back);
  EXPECT_EQ(front.size(), 3u);
  EXPECT_EQ(back.size(), 3u);
}

TEST(ConvexPolygon, JoinsNeighboursWhileTheUnionStaysConvex) {
  struct Case {
    const char* name;
    std::vector<Polygon> pieces;
    std::size_t joined;
    std::size_t corners_of_first;  // 0: not looked at
  };
  const std::vector<Case> cases{
      {"two halves of a square", {square(0, 0, 1, 1), square(1, 0, 2, 1)}, 1, 4},
      {"an L of three squares", {square(0, 0, 1, 1), square(1, 0, 2, 1), square(0, 1, 1, 2)}, 2,
       0},
      {"squares touching at a corner", {square(0, 0, 1, 1), square(1, 1, 2, 2)}, 2, 0},
      // The long one's edge holds the short ones' corner only once it is put in.
      {"a strip along two squares", {square(0, 0, 2, 1), square(0, 1, 1, 2), square(1, 1, 2, 2)},
       1, 4},
  };
  for (const Case& c : cases) {
    std::vector<Polygon> pieces = c.pieces;
    share_edge_corners(pieces);
    join_convex(pieces, kUp);
    EXPECT_EQ(pieces.size(), c.joined) << c.name;
    if (c.corners_of_first != 0 && !pieces.empty()) {
      EXPECT_EQ(pieces[0].size(), c.corners_of_first) << c.name;
    }
    double total = 0.0;
    for (const Polygon& p : pieces) total += area(p);
    double before = 0.0;
    for (const Polygon& p : c.pieces) before += area(p);
    EXPECT_DOUBLE_EQ(total, before) << c.name;
  }
}

TEST(ConvexPolygon, TriangulationMakesNoSliverOfStraightRuns) {
  struct Case {
    const char* name;
    Polygon polygon;
    std::size_t triangles;
  };
  const std::vector<Case> cases{
      {"square", square(0, 0, 1, 1), 2},
      {"square with a corner on each edge",
       {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {1, 1, 0}, {0.5, 1, 0}, {0, 1, 0},
        {0, 0.5, 0}},
       6},
      {"triangle with two corners on one edge", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 3, 0}},
       3},
      {"all on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0},
  };
  std::vector<CornerTriangle> triangles;
  for (const Case& c : cases) {
    triangulate_convex(c.polygon, kUp, triangles);
    EXPECT_EQ(triangles.size(), c.triangles) << c.name;
    double total = 0.0;
    for (const CornerTriangle& t : triangles) {
      const Polygon piece{c.polygon[t.a], c.polygon[t.b], c.polygon[t.c]};
      EXPECT_GT(dot(polygon_normal(piece), kUp), 1e-9) << c.name << ": sliver or turned";
      total += area(piece);
    }
    EXPECT_NEAR(total, area(c.polygon), 1e-12) << c.name;
  }
}

TEST(TJunctions, CornerOnANeighboursEdgeIsPutIntoIt) {
  // Two triangles of one big square, and a small square standing beside its
  // right edge whose corner (2, 1) lies on the middle of that edge.
  MeshStore mesh;
  const MeshIndex n = mesh.add_normal(kUp);
  const auto corner = [&](double x, double y) {
    return mesh.add_corner(Vector3D(x, y, 0), Vector3D(x / 2, y / 2, 0), n);
  };
  const MeshIndex a = corner(0, 0), b = corner(2, 0), c = corner(2, 2), d = corner(0, 2);
  mesh.add_triangle(a, b, c, 0);
  mesh.add_triangle(a, c, d, 0);
  const MeshIndex e = corner(2, 0), f = corner(3, 0), g = corner(3, 1), h = corner(2, 1);
  mesh.add_triangle(e, f, g, 0);
  mesh.add_triangle(e, g, h, 0);
  std::vector<CornerPositions> positions;
  for (const MeshTriangle& t : mesh.allfaces)
    positions.push_back({mesh.corner(t, 0).v, mesh.corner(t, 1).v, mesh.corner(t, 2).v});
  const std::vector<EdgeCorner> found = edge_corners(positions, CornerIndex(positions));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].triangle, 0u);
  EXPECT_EQ(found[0].edge, 1);  // from (2, 0) to (2, 2)
  EXPECT_DOUBLE_EQ(found[0].along, 0.5);

  EXPECT_EQ(mend_t_junctions(mesh), 1u);
  ASSERT_EQ(mesh.allfaces.size(), 5u);
  // The new corner takes the big square's own texture coordinate there.
  const MeshCorner& added = mesh.allpolypoints.back();
  EXPECT_EQ(added.v, Vector3D(2, 1, 0));
  EXPECT_EQ(added.t, Vector3D(1, 0.5, 0));
  EXPECT_EQ(added.n, n);
  double total = 0.0;
  for (const MeshTriangle& t : mesh.allfaces)
    total += area({mesh.corner(t, 0).v, mesh.corner(t, 1).v, mesh.corner(t, 2).v});
  EXPECT_DOUBLE_EQ(total, 4.0 + 1.0);
}

TEST(TJunctions, CornersNearAnEndOrOffTheEdgeAreNotOnIt) {
  double along = 0.0;
  const Vector3D a(0, 0, 0), b(10, 0, 0);
  EXPECT_TRUE(on_edge_inside(Vector3D(5, 0.009, 0), a, b, along));
  EXPECT_FALSE(on_edge_inside(Vector3D(5, 0.011, 0), a, b, along));
  EXPECT_FALSE(on_edge_inside(Vector3D(0.009, 0, 0), a, b, along));
  EXPECT_FALSE(on_edge_inside(Vector3D(10.005, 0, 0), a, b, along));
  EXPECT_FALSE(on_edge_inside(Vector3D(-1, 0, 0), a, b, along));
}

// The hidden-face geometry over plain inputs: a unit face at z = 0 facing up
// and a box brush above or below it.
SolidBrush box(double x0, double y0, double z0, double x1, double y1, double z1) {
  SolidBrush brush;
  brush.planes = {{Vector3D(1, 0, 0), x1},  {Vector3D(-1, 0, 0), -x0}, {Vector3D(0, 1, 0), y1},
                  {Vector3D(0, -1, 0), -y0}, {Vector3D(0, 0, 1), z1},  {Vector3D(0, 0, -1), -z0}};
  brush.low = Vector3D(x0, y0, z0);
  brush.high = Vector3D(x1, y1, z1);
  brush.hides = true;
  return brush;
}

TEST(HiddenFaces, FaceAgainstBrushesIsLeftOutOrCut) {
  struct Case {
    const char* name;
    SolidBrush other;
    std::uint32_t face_brush;  // the other brush is brush 1
    FaceFate fate;
    double area_left;
  };
  SolidBrush see_through = box(0, 0, 0, 2, 2, 1);
  see_through.hides = false;
  const std::vector<Case> cases{
      {"brush on it, all over", box(-1, -1, 0, 2, 2, 1), 0, FaceFate::removed, 0.0},
      {"brush on half of it", box(0.5, -1, 0, 2, 2, 1), 0, FaceFate::cut, 0.5},
      {"brush apart", box(3, 3, 0, 4, 4, 1), 0, FaceFate::kept, 1.0},
      {"brush touching its edge", box(1, 0, 0, 2, 1, 1), 0, FaceFate::kept, 1.0},
      {"see-through brush on it", see_through, 0, FaceFate::kept, 1.0},
      // Below it, its top in the face's plane facing the same way: the later
      // of the two brushes keeps its face.
      {"later brush's top under it", box(-1, -1, -1, 2, 2, 0), 0, FaceFate::removed, 0.0},
      {"earlier brush's top under it", box(-1, -1, -1, 2, 2, 0), 2, FaceFate::kept, 1.0},
  };
  for (const Case& c : cases) {
    std::vector<SolidBrush> brushes(3);
    brushes[1] = c.other;
    const SolidFace face{c.face_brush, kUp, square(0, 0, 1, 1)};
    const std::vector<VisiblePart> parts = visible_parts(brushes, {face});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].fate, c.fate) << c.name;
    double left = c.fate == FaceFate::kept ? 1.0 : 0.0;
    for (const Polygon& piece : parts[0].pieces) left += area(piece);
    EXPECT_NEAR(left, c.area_left, 1e-12) << c.name;
  }
}

}  // namespace
}  // namespace quarvel
