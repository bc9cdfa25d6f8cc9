#include "geometry/coplanar_merge.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "geometry/mesh_junctions.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {
namespace {

using Mapping = std::function<Vector3D(const Vector3D&)>;

// A world-aligned mapping, 64 units a repeat.
Vector3D flat_mapping(const Vector3D& p) { return {p[0] / 64.0, p[1] / 64.0, 0.0}; }

// Outlines of square tiles as the hidden stage hands them over: each with
// corners of its own (its normal record, its mapping's coordinates) and
// its own triangles, a fan from its first corner.
struct Tiles {
  MeshStore mesh;
  MeshOutlines outlines;

  void outline(const std::vector<Vector3D>& corners, MeshIndex texture = 0,
               const Mapping& mapping = flat_mapping, const Vector3D& normal = {0, 0, 1}) {
    const MeshIndex n = mesh.add_normal(normal);
    const auto first = static_cast<MeshIndex>(mesh.allpolypoints.size());
    Vector3D winding;
    for (std::size_t k = 0; k < corners.size(); ++k) {
      mesh.add_corner(corners[k], mapping(corners[k]), n);
      winding += cross(corners[k], corners[(k + 1) % corners.size()]);
      outlines.corners.push_back(first + static_cast<MeshIndex>(k));
    }
    const std::size_t triangles = outlines.triangles.size();
    for (MeshIndex k = 1; k + 1 < corners.size(); ++k)
      outlines.triangles.push_back({{first, first + k, first + k + 1}, texture});
    outlines.outlines.push_back({outlines.corners.size() - corners.size(), corners.size(), texture,
                                 triangles, corners.size() - 2, winding});
  }
  // The square [x0, x1] × [y0, y1] at height z, facing up.
  void tile(double x0, double y0, double x1, double y1, double z = 0, MeshIndex texture = 0,
            const Mapping& mapping = flat_mapping) {
    outline({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, texture, mapping);
  }

  // The outlines left with corners (the others were joined into them).
  std::vector<std::size_t> left() const {
    std::vector<std::size_t> out;
    for (std::size_t o = 0; o < outlines.outlines.size(); ++o)
      if (outlines.outlines[o].corners > 0) out.push_back(o);
    return out;
  }

  // The corner positions of an outline, from its lowest one on.
  std::vector<Vector3D> positions(std::size_t o) const {
    const MeshOutline& outline = outlines.outlines[o];
    std::vector<Vector3D> out;
    for (std::size_t c = outline.first_corner; c < outline.first_corner + outline.corners; ++c)
      out.push_back(mesh.allpolypoints[outlines.corners[c]].v);
    const auto lowest = std::min_element(out.begin(), out.end(), [](const Vector3D& a, const Vector3D& b) {
      return a[0] + a[1] < b[0] + b[1];
    });
    std::rotate(out.begin(), lowest, out.end());
    return out;
  }
};

TEST(CoplanarMerge, FlushTopsSideBySideBecomeOneQuadWithoutTheCornersBetween) {
  Tiles tiles;
  tiles.tile(0, 0, 64, 64, 64);
  tiles.tile(64, 0, 128, 64, 64);
  EXPECT_EQ(merge_coplanar(tiles.mesh, tiles.outlines), 1u);
  ASSERT_EQ(tiles.left(), std::vector<std::size_t>{0});
  const MeshOutline& joined = tiles.outlines.outlines[0];
  EXPECT_EQ(joined.triangles, 0u);  // still to be cut
  EXPECT_EQ(tiles.outlines.outlines[1].triangles, 0u);
  EXPECT_EQ(tiles.positions(0),
            (std::vector<Vector3D>{{0, 0, 64}, {128, 0, 64}, {128, 64, 64}, {0, 64, 64}}));
  // Each corner keeps its record: position, coordinates and normal of its face.
  for (std::size_t c = joined.first_corner; c < joined.first_corner + joined.corners; ++c) {
    const MeshCorner& corner = tiles.mesh.allpolypoints[tiles.outlines.corners[c]];
    EXPECT_EQ(corner.t, flat_mapping(corner.v));
    EXPECT_EQ(corner.n, corner.v[0] < 64 ? 0u : 1u);
  }
}

TEST(CoplanarMerge, JoinsAsLongAsTheUnionStaysConvex) {
  struct Case {
    std::string name;
    std::function<void(Tiles&)> make;
    std::size_t outlines;
    std::vector<std::size_t> corners;  // of each outline left
  };
  const std::vector<Case> cases{
      {"an L of three tiles gives two convex pieces",
       [](Tiles& t) {
         t.tile(0, 0, 64, 64);
         t.tile(64, 0, 128, 64);
         t.tile(0, 64, 64, 128);
       },
       2, {4, 4}},
      {"a grid of four tiles gives one, strips joined in a later round",
       [](Tiles& t) {
         t.tile(0, 0, 64, 64);
         t.tile(64, 0, 128, 64);
         t.tile(0, 64, 64, 128);
         t.tile(64, 64, 128, 128);
       },
       1, {4}},
      // The long one shares no whole edge: the short ones join, it stays.
      {"a long tile beside two short ones",
       [](Tiles& t) {
         t.tile(0, 0, 64, 128);
         t.tile(64, 0, 128, 64);
         t.tile(64, 64, 128, 128);
       },
       2, {4, 4}},
      {"a triangle and a tile making a trapezoid",
       [](Tiles& t) {
         t.tile(0, 0, 64, 64);
         t.outline({{64, 0, 0}, {128, 0, 0}, {64, 64, 0}});
       },
       1, {4}},
      {"tiles touching at a corner only",
       [](Tiles& t) {
         t.tile(0, 0, 64, 64);
         t.tile(64, 64, 128, 128);
       },
       2, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tiles tiles;
    c.make(tiles);
    merge_coplanar(tiles.mesh, tiles.outlines);
    const std::vector<std::size_t> left = tiles.left();
    ASSERT_EQ(left.size(), c.outlines);
    for (std::size_t o = 0; o < c.outlines; ++o)
      EXPECT_EQ(tiles.outlines.outlines[left[o]].corners, c.corners[o]) << o;
  }
}

TEST(CoplanarMerge, OutlinesThatDifferStayApart) {
  const Mapping shifted = [](const Vector3D& p) { return flat_mapping(p) + Vector3D(0.5, 0, 0); };
  // The same coordinates at both ends of the shared edge (x = 64), others
  // off it: the mapping is told apart only at a corner off the edge.
  const Mapping skewed = [](const Vector3D& p) {
    return flat_mapping(p) + Vector3D(0, (p[0] - 64.0) / 1024.0, 0);
  };
  struct Case {
    std::string name;
    std::function<void(Tiles&)> second;
  };
  const std::vector<Case> cases{
      {"another texture", [](Tiles& t) { t.tile(64, 0, 128, 64, 0, 1); }},
      {"another mapping", [&](Tiles& t) { t.tile(64, 0, 128, 64, 0, 0, shifted); }},
      {"a mapping that differs off the shared edge",
       [&](Tiles& t) { t.tile(64, 0, 128, 64, 0, 0, skewed); }},
      {"another plane",
       [](Tiles& t) { t.outline({{64, 0, 0}, {128, 0, 8}, {128, 64, 8}, {64, 64, 0}}); }},
      {"the other facing",
       [](Tiles& t) { t.outline({{64, 0, 0}, {64, 64, 0}, {128, 64, 0}, {128, 0, 0}}); }},
      {"another normal",
       [](Tiles& t) {
         t.outline({{64, 0, 0}, {128, 0, 0}, {128, 64, 0}, {64, 64, 0}}, 0, flat_mapping,
                   normalized(Vector3D(0.1, 0, 1)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tiles tiles;
    tiles.tile(0, 0, 64, 64);
    c.second(tiles);
    const MeshOutlines before = tiles.outlines;
    EXPECT_EQ(merge_coplanar(tiles.mesh, tiles.outlines), 0u);
    ASSERT_EQ(tiles.outlines.outlines.size(), 2u);
    EXPECT_EQ(tiles.outlines.corners, before.corners);
    EXPECT_EQ(tiles.outlines.outlines[0].triangles, 2u);  // its own triangles stay
  }
}

// The tile standing out of the L's joined pair has a corner on the inside
// of the pair's long edge: the mending still puts it there.
TEST(CoplanarMerge, ACornerOfAnotherOutlineOnAJoinedEdgeIsStillMended) {
  Tiles tiles;
  tiles.tile(0, 0, 64, 64);
  tiles.tile(64, 0, 128, 64);
  tiles.tile(0, 64, 64, 128);
  merge_coplanar(tiles.mesh, tiles.outlines);
  ASSERT_EQ(tiles.left().size(), 2u);
  cut_outlines(tiles.mesh, tiles.outlines, Mending::t_junctions);
  // The pair: four corners and (64, 64) put in, three triangles; the tile two.
  EXPECT_EQ(tiles.mesh.allfaces.size(), 5u);
  bool held = false;
  for (std::size_t t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k) held = held || tiles.mesh.corner(tiles.mesh.allfaces[t], k).v == Vector3D(64, 64, 0);
  EXPECT_TRUE(held);
}

// Floors of tiles in several planes and of two textures, some tiles
// mapped apart: joined on a pool's threads, the outlines are the same.
TEST(CoplanarMerge, JoinsTheSameOnThreads) {
  Tiles tiles;
  const Mapping shifted = [](const Vector3D& p) { return flat_mapping(p) + Vector3D(0.25, 0, 0); };
  for (int z = 0; z < 3; ++z)
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x)
        tiles.tile(x * 16.0, y * 16.0, x * 16.0 + 16, y * 16.0 + 16, z * 64.0,
                   static_cast<MeshIndex>((x / 5 + y / 7) % 2), (x * 7 + y * 3) % 11 == 0 ? shifted : flat_mapping);
  Tiles pooled = tiles;
  const std::size_t joins = merge_coplanar(tiles.mesh, tiles.outlines);
  WorkerPool pool(3);
  EXPECT_EQ(merge_coplanar(pooled.mesh, pooled.outlines, &pool), joins);
  EXPECT_GT(joins, 300u);
  EXPECT_EQ(pooled.outlines.corners, tiles.outlines.corners);
  ASSERT_EQ(pooled.outlines.outlines.size(), tiles.outlines.outlines.size());
  for (std::size_t o = 0; o < tiles.outlines.outlines.size(); ++o) {
    EXPECT_EQ(pooled.outlines.outlines[o].first_corner, tiles.outlines.outlines[o].first_corner);
    EXPECT_EQ(pooled.outlines.outlines[o].corners, tiles.outlines.outlines[o].corners);
  }
}

// Along y = 0 the lower tile's top runs from x = 64 to 4, the upper one's
// bottom from 5 to 64; they share the run from 24 to 64 only. Joined there,
// the union's outline would run out to 24 and back along the line (no turn
// anywhere), hiding the notch between x = 4 and 5: the tiles stay apart.
TEST(CoplanarMerge, TilesOverlappingAlongALineBeyondTheirSharedRunStayApart) {
  Tiles tiles;
  tiles.outline({{0, -64, 0}, {64, -64, 0}, {64, 0, 0}, {24, 0, 0}, {4, 0, 0}});
  tiles.outline({{5, 0, 0}, {24, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}});
  EXPECT_EQ(merge_coplanar(tiles.mesh, tiles.outlines), 0u);
  EXPECT_EQ(tiles.left(), (std::vector<std::size_t>{0, 1}));
}

}  // namespace
}  // namespace quarvel
