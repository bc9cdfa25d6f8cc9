#include "geometry/convex_polygon.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "geometry/hidden_faces.hpp"
#include "geometry/mesh_junctions.hpp"
#include "geometry/t_junctions.hpp"
#include "support/mesh_survey.hpp"
#include "support/solid_boxes.hpp"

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

// A big square (0..2, with its own two triangles) and a small one standing
// beside its right edge (2..3 by 0..1, still to be cut), whose corner
// (2, 1) lies on the middle of that edge; the small square's texture and
// the names of the two are the case's.
struct Squares {
  MeshStore mesh;
  MeshOutlines outlines;
  MeshIndex normal = 0;
};
Squares two_squares(MeshIndex small_texture, bool turned_normal = false) {
  Squares s;
  MeshStore& mesh = s.mesh;
  s.normal = mesh.add_normal(kUp);
  const MeshIndex other = turned_normal ? mesh.add_normal(Vector3D(0, 1, 1)) : s.normal;
  const auto corner = [&](double x, double y, MeshIndex n) {
    return mesh.add_corner(Vector3D(x, y, 0), Vector3D(x / 2, y / 2, 0), n);
  };
  const MeshIndex a = corner(0, 0, s.normal), b = corner(2, 0, s.normal),
                  c = corner(2, 2, other), d = corner(0, 2, s.normal);
  s.outlines.triangles = {{{a, b, c}, 0}, {{a, c, d}, 0}};
  s.outlines.corners = {a, b, c, d};
  s.outlines.outlines.push_back({0, 4, 0, 0, 2, kUp});
  for (const auto& [x, y] : {std::pair{2.0, 0.0}, {3.0, 0.0}, {3.0, 1.0}, {2.0, 1.0}})
    s.outlines.corners.push_back(corner(x, y, s.normal));
  s.outlines.outlines.push_back({4, 4, small_texture, 0, 0, kUp});
  return s;
}

double mesh_area(const MeshStore& mesh) {
  double total = 0.0;
  for (const MeshTriangle& t : mesh.allfaces)
    total += area({mesh.corner(t, 0).v, mesh.corner(t, 1).v, mesh.corner(t, 2).v});
  return total;
}

TEST(TJunctions, CornerOnANeighboursEdgeIsPutIntoIt) {
  Squares s = two_squares(0);
  MeshStore& mesh = s.mesh;
  std::vector<CornerPositions> positions;
  for (const MeshTriangle& t : s.outlines.triangles)
    positions.push_back({mesh.corner(t, 0).v, mesh.corner(t, 1).v, mesh.corner(t, 2).v});
  positions.push_back({Vector3D(2, 0, 0), Vector3D(3, 0, 0), Vector3D(2, 1, 0)});
  const std::vector<EdgeCorner> found = edge_corners(positions, CornerIndex(positions));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].triangle, 0u);
  EXPECT_EQ(found[0].edge, 1);  // from (2, 0) to (2, 2)
  EXPECT_DOUBLE_EQ(found[0].along, 0.5);

  EXPECT_EQ(cut_outlines(mesh, s.outlines, Mending::t_junctions), 1u);
  // The big square is cut once, as a pentagon: 3 triangles, and the small
  // one's 2 after them.
  ASSERT_EQ(mesh.allfaces.size(), 5u);
  for (std::size_t t = 0; t < 3; ++t) EXPECT_EQ(mesh.allfaces[t].texture, 0u);
  // The new corner takes the big square's own texture coordinate there.
  const MeshCorner& added = mesh.allpolypoints.back();
  EXPECT_EQ(added.v, Vector3D(2, 1, 0));
  EXPECT_EQ(added.t, Vector3D(1, 0.5, 0));
  EXPECT_EQ(added.n, s.normal);
  EXPECT_DOUBLE_EQ(mesh_area(mesh), 4.0 + 1.0);
  for (const MeshTriangle& t : mesh.allfaces)
    EXPECT_GT(dot(cross(mesh.corner(t, 1).v - mesh.corner(t, 0).v,
                        mesh.corner(t, 2).v - mesh.corner(t, 1).v),
                  kUp),
              0.0);
}

// The corner goes only into an edge of its own texture group; without
// mending, an outline keeps its own triangles and the others are cut.
TEST(TJunctions, CornersGoIntoEdgesOfTheirOwnTextureGroup) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    MeshIndex small_texture;
    Mending mending;
    std::size_t put_in;
  };
  const std::vector<Case> cases{
      {"one texture", {"WALL"}, 0, Mending::t_junctions, 1},
      {"names alike but for letter case", {"wall", "WALL"}, 1, Mending::t_junctions, 1},
      {"another texture", {"WALL", "CRATE"}, 1, Mending::t_junctions, 0},
      {"no names: a group per index", {}, 1, Mending::t_junctions, 0},
      {"not mended", {"WALL"}, 0, Mending::none, 0},
  };
  for (const Case& c : cases) {
    Squares s = two_squares(c.small_texture);
    s.mesh.texture_names = c.names;
    const std::array<MeshTriangle, 2> own{s.outlines.triangles[0], s.outlines.triangles[1]};
    EXPECT_EQ(cut_outlines(s.mesh, s.outlines, c.mending), c.put_in) << c.name;
    ASSERT_EQ(s.mesh.allfaces.size(), c.put_in == 1 ? 5u : 4u) << c.name;
    if (c.put_in == 0) {
      for (std::size_t t = 0; t < 2; ++t)
        EXPECT_EQ(s.mesh.allfaces[t].corners, own[t].corners) << c.name;
      EXPECT_EQ(s.mesh.allfaces[2].texture, c.small_texture) << c.name;
    }
    EXPECT_DOUBLE_EQ(mesh_area(s.mesh), 5.0) << c.name;
  }
}

// Ends of the edge with normal records of their own: the new corner has a
// new record, the normalised blend of theirs at its place.
TEST(TJunctions, CornerBetweenTwoNormalsTakesTheirBlend) {
  Squares s = two_squares(0, true);
  EXPECT_EQ(cut_outlines(s.mesh, s.outlines, Mending::t_junctions), 1u);
  const MeshCorner& added = s.mesh.allpolypoints.back();
  ASSERT_EQ(added.v, Vector3D(2, 1, 0));
  ASSERT_EQ(added.n + 1, s.mesh.normals.size());
  EXPECT_EQ(s.mesh.normals[added.n], normalized(Vector3D(0, 0.5, 1)));
}

// A corner of another face lying on the inside of a face (on the diagonal
// of its two triangles) is put into both triangles, as one new corner: the
// face's outline has nothing to take in, its triangles do.
TEST(TJunctions, CornerOnAFacesInsideIsPutIntoItsTriangles) {
  MeshStore mesh;
  const MeshIndex n = mesh.add_normal(kUp);
  const auto corner = [&](double x, double y, double z) {
    return mesh.add_corner(Vector3D(x, y, z), Vector3D(x, y, 0), n);
  };
  MeshOutlines outlines;
  const MeshIndex a = corner(0, 0, 0), b = corner(2, 0, 0), c = corner(2, 2, 0),
                  d = corner(0, 2, 0);
  outlines.corners = {a, b, c, d};
  outlines.triangles = {{{a, b, c}, 0}, {{a, c, d}, 0}};
  outlines.outlines.push_back({0, 4, 0, 0, 2, kUp});
  // A fin standing on the middle of the square.
  for (const MeshIndex fin : {corner(1, 1, 0), corner(1, 1, 1), corner(0.5, 0.5, 1)})
    outlines.corners.push_back(fin);
  outlines.outlines.push_back({4, 3, 0, 0, 0, Vector3D(1, -1, 0)});

  EXPECT_EQ(cut_outlines(mesh, outlines, Mending::t_junctions), 1u);
  ASSERT_EQ(mesh.allfaces.size(), 4u + 1u);
  EXPECT_EQ(mesh.allpolypoints.back().v, Vector3D(1, 1, 0));
  EXPECT_EQ(mesh.allpolypoints.back().t, Vector3D(1, 1, 0));
  mesh.texture_names = {"FLOOR"};
  EXPECT_EQ(test::t_junctions(test::survey_triangles(mesh)), 0u);
  double square = 0.0;
  for (std::size_t t = 0; t < 4; ++t) {
    const MeshTriangle& piece = mesh.allfaces[t];
    square += area({mesh.corner(piece, 0).v, mesh.corner(piece, 1).v, mesh.corner(piece, 2).v});
  }
  EXPECT_DOUBLE_EQ(square, 4.0);
}

// Positions are kept once per group, and looked for in their group only.
TEST(TJunctions, CornerIndexLooksInTheGroupAsked) {
  const std::vector<Vector3D> positions{Vector3D(5, 0, 0), Vector3D(5, 0, 0), Vector3D(3, 0, 0),
                                        Vector3D(7, 0.5, 0)};
  const CornerIndex index(positions, {0, 0, 1, 0});
  std::vector<EdgeCorner> on;
  index.corners_on(Vector3D(0, 0, 0), Vector3D(10, 0, 0), 0, on);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on[0].position, Vector3D(5, 0, 0));
  index.corners_on(Vector3D(10, 0, 0), Vector3D(0, 0, 0), 1, on);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_DOUBLE_EQ(on[0].along, 0.7);
  // Across many cells on a slant, the way a level's sloped edge runs.
  index.corners_on(Vector3D(0, 0, 0), Vector3D(700, 50, 0), 0, on);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on[0].position, Vector3D(7, 0.5, 0));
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
  return test::solid_box(x0, y0, z0, x1, y1, z1);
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
    const Polygon unit = square(0, 0, 1, 1);
    const SolidFace face{c.face_brush, kUp, unit};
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
