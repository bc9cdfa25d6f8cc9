#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/t_junctions.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {
namespace {

bool lexically_less(const Vector3D& x, const Vector3D& y) {
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// The distinct positions of a group.
std::vector<Vector3D> distinct_of(const std::vector<GroupedPosition>& all, std::uint32_t group) {
  std::vector<Vector3D> distinct;
  for (const GroupedPosition& p : all)
    if (p.group == group) distinct.push_back(p.position);
  std::sort(distinct.begin(), distinct.end(), lexically_less);
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  return distinct;
}

// What corners_on must give: every distinct position of the group on the
// inside of the segment, by along and then lexically.
std::vector<EdgeCorner> looked_at_all(const std::vector<Vector3D>& distinct, const Vector3D& a,
                                      const Vector3D& b) {
  std::vector<EdgeCorner> on;
  for (const Vector3D& p : distinct) {
    double along = 0.0;
    if (on_edge_inside(p, a, b, along)) on.push_back({0, 0, along, p});
  }
  std::sort(on.begin(), on.end(), [](const EdgeCorner& x, const EdgeCorner& y) {
    if (x.along != y.along) return x.along < y.along;
    return lexically_less(x.position, y.position);
  });
  return on;
}

// Corners of a level-like lattice (eighths and whole numbers, repeats in
// several groups), corners put on the edges asked about (a little off them,
// some on a cell's border, where rounding and the reach meet), and edges of
// every kind: along an axis, slanted in an axis plane, slanted in space,
// short, across many cells, and ones with huge coordinates.
struct Scene {
  std::vector<GroupedPosition> positions;
  std::vector<std::pair<Vector3D, Vector3D>> edges;
};

Scene scene_of(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> coordinate(-40 * 8, 40 * 8);
  std::uniform_int_distribution<int> group(0, 2);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_real_distribution<double> jitter(-0.012, 0.012);
  const auto lattice = [&] {
    return Vector3D(coordinate(random) / 8.0, coordinate(random) / 8.0, coordinate(random) / 8.0);
  };
  Scene scene;
  for (int i = 0; i < 600; ++i) scene.positions.push_back({lattice(), static_cast<std::uint32_t>(group(random))});
  for (int i = 0; i < 300; ++i) {
    Vector3D a = lattice();
    Vector3D b = lattice();
    switch (i % 5) {
      case 0:  // along an axis
        for (std::size_t k = 0; k < 3; ++k)
          if (k != static_cast<std::size_t>(i / 5 % 3)) b[k] = a[k];
        break;
      case 1:  // in an axis plane
        b[static_cast<std::size_t>(i / 5 % 3)] = a[static_cast<std::size_t>(i / 5 % 3)];
        break;
      case 2:  // short
        b = a + Vector3D(unit(random) * 3, unit(random) * 3, unit(random) * 3);
        break;
      case 3: {  // through a corner of the grid's cells (whole sixteenths off 7.3125)
        Vector3D corner;
        for (std::size_t k = 0; k < 3; ++k) corner[k] = 16.0 * std::round(a[k] / 16.0) - 7.3125;
        b = corner + (corner - a) * unit(random);
        break;
      }
      default:
        break;
    }
    scene.edges.push_back({a, b});
    // Corners on it (or just off it), in each group: anywhere, and where it
    // crosses the border of a cell of 16 (set off by 7.3125) on each axis.
    const auto put_near = [&](const Vector3D& on) {
      scene.positions.push_back({on + Vector3D(jitter(random), jitter(random), jitter(random)),
                                 static_cast<std::uint32_t>(group(random))});
      scene.positions.push_back({on, static_cast<std::uint32_t>(group(random))});
    };
    for (int k = 0; k < 4; ++k) put_near(a + (b - a) * unit(random));
    for (std::size_t k = 0; k < 3; ++k) {
      if (a[k] == b[k]) continue;
      const double border = 16.0 * std::ceil((std::min(a[k], b[k]) + 7.3125) / 16.0) - 7.3125;
      const double t = (border - a[k]) / (b[k] - a[k]);
      if (t > 0.0 && t < 1.0)
        for (int m = 0; m < 4; ++m) put_near(a + (b - a) * t);
    }
  }
  // Far out, where the cells are clamped.
  scene.edges.push_back({Vector3D(2e7, 3e7, 1), Vector3D(2e7 + 50, 3e7 + 30, 1)});
  scene.positions.push_back({Vector3D(2e7 + 25, 3e7 + 15, 1), 0});
  scene.edges.push_back({Vector3D(-3e7, 5, 5), Vector3D(-3e7 + 40, 5, 5)});
  scene.positions.push_back({Vector3D(-3e7 + 10, 5, 5.005), 0});
  return scene;
}

TEST(CornerIndex, FindsWhatALookAtEveryPositionFinds) {
  WorkerPool pool(3);
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    const Scene scene = scene_of(seed);
    // Whole, and in uneven pieces on the pool's threads.
    const CornerIndex whole({scene.positions});
    CornerIndex::PositionPieces pieces(5);
    for (std::size_t i = 0; i < scene.positions.size(); ++i)
      pieces[i * i % 5].push_back(scene.positions[i]);
    const CornerIndex parted(pieces, &pool);
    const std::vector<Vector3D> groups[3] = {distinct_of(scene.positions, 0),
                                             distinct_of(scene.positions, 1),
                                             distinct_of(scene.positions, 2)};
    std::vector<EdgeCorner> on;
    std::size_t found = 0;
    for (const auto& [a, b] : scene.edges)
      for (std::uint32_t group = 0; group < 3; ++group) {
        const std::vector<EdgeCorner> expected = looked_at_all(groups[group], a, b);
        found += expected.size();
        for (const CornerIndex* index : {&whole, &parted}) {
          index->corners_on(a, b, group, on);
          ASSERT_EQ(on.size(), expected.size())
              << "(" << a[0] << " " << a[1] << " " << a[2] << ") - (" << b[0] << " " << b[1]
              << " " << b[2] << ") group " << group;
          for (std::size_t k = 0; k < on.size(); ++k) {
            EXPECT_EQ(on[k].position, expected[k].position);
            EXPECT_EQ(on[k].along, expected[k].along);
          }
        }
      }
    // The scene puts corners on its edges: a search finding nothing passes
    // for nothing.
    EXPECT_GT(found, scene.edges.size());
  }
}

}  // namespace
}  // namespace quarvel
