#include "geometry/t_junctions.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace quarvel {

namespace {

constexpr double kCell = 16.0;
constexpr double kReach = 1e7;  // cells are clamped far beyond any level

std::int64_t cell(double at) {
  return static_cast<std::int64_t>(std::floor(std::clamp(at, -kReach, kReach) / kCell));
}

std::uint64_t key(std::int64_t x, std::int64_t y, std::int64_t z) {
  const auto part = [](std::int64_t v) { return static_cast<std::uint64_t>(v) & 0x1fffff; };
  return part(x) << 42 | part(y) << 21 | part(z);
}

// The corners found on one edge in their order along it, each position
// once (cells visited twice give a position twice), appended to found.
void sort_and_take(std::vector<EdgeCorner>& of_edge, std::uint32_t t, std::uint8_t k,
                   std::vector<EdgeCorner>& found) {
  std::sort(of_edge.begin(), of_edge.end(), [](const EdgeCorner& x, const EdgeCorner& y) {
    if (x.along != y.along) return x.along < y.along;
    return std::lexicographical_compare(x.position.begin(), x.position.end(),
                                        y.position.begin(), y.position.end());
  });
  for (const EdgeCorner& corner : of_edge)
    if (found.empty() || found.back().triangle != t || found.back().edge != k ||
        !(found.back().position == corner.position))
      found.push_back(corner);
}

}  // namespace

bool on_edge_inside(const Vector3D& p, const Vector3D& a, const Vector3D& b, double& along) {
  const Vector3D edge = b - a;
  const double edge_squared = dot(edge, edge);
  const double reach_squared = kJunctionReach * kJunctionReach;
  if (edge_squared <= 4.0 * reach_squared) return false;
  const Vector3D from_a = p - a;
  const Vector3D from_b = p - b;
  if (dot(from_a, from_a) <= reach_squared || dot(from_b, from_b) <= reach_squared) return false;
  along = dot(from_a, edge) / edge_squared;
  if (along <= 0.0 || along >= 1.0) return false;
  const Vector3D off = from_a - edge * along;
  return dot(off, off) <= reach_squared;
}

std::vector<EdgeCorner> edge_corners(const std::vector<CornerPositions>& triangles,
                                     const std::vector<char>* only) {
  std::unordered_set<Vector3D, Vector3DHash> positions;
  for (const CornerPositions& triangle : triangles)
    for (const Vector3D& corner : triangle) positions.insert(corner);
  std::unordered_map<std::uint64_t, std::vector<Vector3D>> grid;
  for (const Vector3D& p : positions) grid[key(cell(p[0]), cell(p[1]), cell(p[2]))].push_back(p);

  std::vector<EdgeCorner> found;
  std::vector<EdgeCorner> of_edge;
  for (std::uint32_t t = 0; t < triangles.size(); ++t) {
    if (only != nullptr && !(*only)[t]) continue;
    for (std::uint8_t k = 0; k < 3; ++k) {
      const Vector3D& a = triangles[t][k];
      const Vector3D& b = triangles[t][(k + 1) % 3];
      of_edge.clear();
      // The edge in steps of at most a cell, each step's bounds widened by
      // the reach: every cell near the edge is visited, few of them twice.
      const double length = mag(b - a);
      const double cells_along = length / kCell;
      // An edge across more cells than there are corners (huge numbers in
      // a level) looks at every corner instead.
      if (!(cells_along <= static_cast<double>(positions.size()))) {
        for (const Vector3D& p : positions) {
          double along = 0.0;
          if (on_edge_inside(p, a, b, along)) of_edge.push_back({t, k, along, p});
        }
        sort_and_take(of_edge, t, k, found);
        continue;
      }
      const auto steps = static_cast<std::int64_t>(std::ceil(cells_along)) + 1;
      double low_edge[3];
      double high_edge[3];
      for (std::size_t i = 0; i < 3; ++i) {
        low_edge[i] = std::min(a[i], b[i]) - kJunctionReach;
        high_edge[i] = std::max(a[i], b[i]) + kJunctionReach;
      }
      for (std::int64_t s = 0; s < steps; ++s) {
        const Vector3D from = a + (b - a) * (static_cast<double>(s) / static_cast<double>(steps));
        const Vector3D to =
            a + (b - a) * (static_cast<double>(s + 1) / static_cast<double>(steps));
        std::int64_t low[3];
        std::int64_t high[3];
        for (std::size_t i = 0; i < 3; ++i) {
          low[i] = cell(std::min(from[i], to[i]) - kJunctionReach);
          high[i] = cell(std::max(from[i], to[i]) + kJunctionReach);
        }
        for (std::int64_t x = low[0]; x <= high[0]; ++x)
          for (std::int64_t y = low[1]; y <= high[1]; ++y)
            for (std::int64_t z = low[2]; z <= high[2]; ++z) {
              const auto hit = grid.find(key(x, y, z));
              if (hit == grid.end()) continue;
              for (const Vector3D& p : hit->second) {
                if (p[0] < low_edge[0] || p[0] > high_edge[0] || p[1] < low_edge[1] ||
                    p[1] > high_edge[1] || p[2] < low_edge[2] || p[2] > high_edge[2])
                  continue;
                double along = 0.0;
                if (on_edge_inside(p, a, b, along)) of_edge.push_back({t, k, along, p});
              }
            }
      }
      sort_and_take(of_edge, t, k, found);
    }
  }
  return found;
}

std::vector<SplitCorner> split_outline(const CornerPositions& triangle, const EdgeCorner* first,
                                       const EdgeCorner* last) {
  std::vector<SplitCorner> outline;
  for (std::uint8_t k = 0; k < 3; ++k) {
    outline.push_back({k, 0.0, triangle[k]});
    for (const EdgeCorner* corner = first; corner != last; ++corner)
      if (corner->edge == k) outline.push_back({k, corner->along, corner->position});
  }
  return outline;
}

}  // namespace quarvel
