/*
 * Checks how a polygon is cut into triangles, both as corner indices and as the positions they
 * stand for. Most tests hand triangulate a result vector and a working room, then compare the
 * triples in exact order, so a change in the search order fails them even when the triangles still
 * cover the polygon. The failure tests go through triangulate_face instead and read the
 * exception's text, message and vertices.
 */
#include "geometry/triangulate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/geoutil.hpp"
#include "support/print_vector.hpp"

namespace quarvel {
namespace {

using Positions = std::vector<Vector3D>;
using Triangles = std::vector<Triangle>;

// Order and starting corner both count. In "blocked ears" the corners 3, 4, 0 must come first,
// then 3, 0, 1 and last 1, 2, 3. Both windings of the square are cut, and each triangle keeps the
// winding of its polygon. One or two positions give an empty list, not a failure.
TEST(Triangulate, CutsEarsInTheOrderFound) {
  const struct {
    const char* name;
    Positions polygon;
    Triangles expected;
  } cases[] = {
      {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}},
      {"square counter-clockwise",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, {{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}}}},
      {"square clockwise",
       {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
       {{{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}}, {{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}}}}},
      // (1,1,0) lies on the edge closing the first ear, and (0,0,0) on the
      // line through (2,2,0) and (1,1,0) for the second.
      {"blocked ears",
       {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 1, 0}, {0, 2, 0}},
       {{{{1, 1, 0}, {0, 2, 0}, {0, 0, 0}}},
        {{{1, 1, 0}, {0, 0, 0}, {2, 0, 0}}},
        {{{2, 0, 0}, {2, 2, 0}, {1, 1, 0}}}}},
      {"collinear middle corner",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
       {{{{1, 0, 0}, {2, 0, 0}, {2, 2, 0}}},
        {{{0, 0, 0}, {1, 0, 0}, {2, 2, 0}}},
        {{{0, 0, 0}, {2, 2, 0}, {0, 2, 0}}}}},
      {"repeated corner", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}},
      // The repeat blocks the first ear until it is dropped as a middle corner.
      {"repeat at the end",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}},
       {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}}},
      {"one position", {{5, 5, 5}}, {}},
      {"two positions", {{5, 5, 5}, {6, 6, 6}}, {}},
  };
  // One working room for every case, as a reader keeps it from face to face.
  std::vector<CornerTriple> got;
  Positions room;
  for (const auto& c : cases) {
    // got still holds the previous case's triples, so triangulate must replace them; appending
    // would fail from the second case on.
    triangulate(c.polygon, got, room);
    EXPECT_EQ(triangle_positions(c.polygon, got), c.expected) << c.name;
    EXPECT_EQ(triangulate_face(c.polygon), got) << c.name;
  }
}

// A position held twice is always named by its first corner, wherever the
// ear that uses it was cut.
TEST(Triangulate, RepeatedPositionsAreNamedByTheirFirstCorner) {
  // Indices are compared here because positions can't tell the twins apart. In the closed square
  // corner 4 lies on corner 0 and blocks 0, 1, 2, so 1, 2, 3 is cut first; the rest must read 3,
  // 0, 1 and not 3, 4, 1.
  const struct {
    const char* name;
    Positions polygon;
    std::vector<CornerTriple> expected;
  } cases[] = {
      {"repeat at the start", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 2, 3}}},
      {"repeat at the end", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}}, {{1, 2, 0}}},
      // The closing repeat blocks the first ears; corner 4 is never named.
      {"square closed by its first corner",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
       {{1, 2, 3}, {3, 0, 1}}},
  };
  std::vector<CornerTriple> got;
  Positions room;
  for (const auto& c : cases) {
    triangulate(c.polygon, got, room);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// Cutting 0, 1, 2 removes corner 1, and the fan needs 0, 2, 3 next, so the search has to return to
// the first corner after each cut. Going on from the cut would give a different order.
TEST(Triangulate, LargeConvexPolygonIsAFanFromTheFirstCorner) {
  const Positions octagon{{2, 0, 0},  {4, 0, 0},  {6, 2, 0},  {6, 4, 0},
                          {4, 6, 0},  {2, 6, 0},  {0, 4, 0},  {0, 2, 0}};
  Triangles fan;
  // Eight corners let k run from 1 to 6, which gives six triangles, the last one 0, 6, 7.
  for (std::size_t k = 1; k + 1 < octagon.size(); ++k)
    fan.push_back({octagon[0], octagon[k], octagon[k + 1]});
  std::vector<CornerTriple> got;
  Positions room;
  triangulate(octagon, got, room);
  EXPECT_EQ(triangle_positions(octagon, got), fan);
}

// The repeated corner must still appear in the text and in vertices(), so the exception has to
// carry the input polygon and not the reduced working copy. The tiny triangle has legs of 0.01, a
// cross product of 0.0001 and a square of 1e-08; the same shape with legs of 1 is cut normally
// above.
TEST(TriangulateFace, FailuresNameThePolygonAsGiven) {
  const struct {
    const char* name;
    Positions polygon;
    std::string text;
  } cases[] = {
      {"collinear",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
       "Triangulation failed\nVertices:\n[(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (2.0, 0.0, 0.0)]"},
      // The ear test's threshold is absolute: d is 1e-08 here.
      {"tiny triangle",
       {{0, 0, 0}, {0.01, 0, 0}, {0, 0.01, 0}},
       "Triangulation failed\nVertices:\n[(0.0, 0.0, 0.0), (0.01, 0.0, 0.0), (0.0, 0.01, 0.0)]"},
      {"collinear with a repeat",
       {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
       "Triangulation failed\nVertices:\n"
       "[(0.0, 0.0, 0.0), (0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (2.0, 0.0, 0.0)]"},
  };
  for (const auto& c : cases) {
    try {
      triangulate_face(c.polygon);
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const InvalidSolidException& e) {
      EXPECT_EQ(std::string(e.what()), c.text) << c.name;
      EXPECT_EQ(e.message(), "Triangulation failed") << c.name;
      EXPECT_EQ(e.vertices(), c.polygon) << c.name;
    }
  }
}

// Zero corners are an error, unlike one or two.
TEST(TriangulateFace, EmptyPolygonFails) {
  std::vector<CornerTriple> got;
  Positions room;
  EXPECT_THROW(triangulate({}, got, room), QuarvelError);
  try {
    triangulate_face({});
    ADD_FAILURE() << "no failure";
  } catch (const InvalidSolidException& e) {
    const std::string text = e.what();
    const std::string tail = "\nVertices:\n[]";
    // Must stop the test here, since a shorter text would make the subtraction below wrap around
    // and substr throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // Ties the text to message() without fixing the wording of the message.
    EXPECT_EQ(text, e.message() + tail);
    EXPECT_TRUE(e.vertices().empty());
  }
}

}  // namespace
}  // namespace quarvel
