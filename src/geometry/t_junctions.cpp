#include "geometry/t_junctions.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "geometry/grid_key.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

namespace {

constexpr double kCell = 16.0;
constexpr double kReach = 1e7;  // cells are clamped far beyond any level
constexpr unsigned kOccupiedBits = 23;  // a bitmap of 1 MiB

// The cells' borders are set off the whole numbers: levels built on a grid
// put their edges on whole numbers, and an edge on a border (widened by the
// reach) would be looked for in the cells on both sides of it.
constexpr double kCellOffset = 7.3125;


std::uint64_t occupied_bit(std::uint64_t cell_key) {
  return (cell_key * 0x9E3779B97F4A7C15ull) >> (64 - kOccupiedBits);
}


}  // namespace

std::int64_t CornerIndex::cell(double at) {
  return static_cast<std::int64_t>(
      std::floor((std::clamp(at, -kReach, kReach) + kCellOffset) / kCell));
}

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

CornerIndex::CornerIndex(const std::vector<CornerPositions>& triangles)
    : occupied_(std::size_t{1} << (kOccupiedBits - 6), 0) {
  std::unordered_set<Vector3D, Vector3DHash> seen;
  for (const CornerPositions& triangle : triangles)
    for (const Vector3D& corner : triangle)
      if (seen.insert(corner).second) positions_.push_back(corner);
  for (const Vector3D& p : positions_) {
    const std::uint64_t cell_key = grid_cell_key(cell(p[0]), cell(p[1]), cell(p[2]));
    cells_[cell_key].push_back(p);
    const std::uint64_t bit = occupied_bit(cell_key);
    occupied_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  }
}

const std::vector<Vector3D>* CornerIndex::cell_at(std::int64_t x, std::int64_t y,
                                                  std::int64_t z) const {
  const std::uint64_t cell_key = grid_cell_key(x, y, z);
  const std::uint64_t bit = occupied_bit(cell_key);
  if ((occupied_[bit >> 6] >> (bit & 63) & 1) == 0) return nullptr;
  const auto hit = cells_.find(cell_key);
  return hit == cells_.end() ? nullptr : &hit->second;
}

namespace {

bool lexically_less(const Vector3D& x, const Vector3D& y) {
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// The cells of the segment a-b's bounds widened by the reach, lowest and
// highest on each axis, and how many they are.
double bounds_cells(const Vector3D& a, const Vector3D& b, double low[3], double high[3]) {
  double count = 1.0;
  for (std::size_t i = 0; i < 3; ++i) {
    low[i] = static_cast<double>(CornerIndex::cell(std::min(a[i], b[i]) - kJunctionReach));
    high[i] = static_cast<double>(CornerIndex::cell(std::max(a[i], b[i]) + kJunctionReach));
    count *= high[i] - low[i] + 1.0;
  }
  return count;
}

// The segment a-b with its bounds widened by the reach.
struct Segment {
  Vector3D a, b;
  double low[3], high[3];
  Segment(const Vector3D& from, const Vector3D& to) : a(from), b(to) {
    for (std::size_t i = 0; i < 3; ++i) {
      low[i] = std::min(a[i], b[i]) - kJunctionReach;
      high[i] = std::max(a[i], b[i]) + kJunctionReach;
    }
  }
};

// The corners of a cell (if any) on the inside of the segment put on.
void look_in(const std::vector<Vector3D>* in_cell, const Segment& s, std::vector<EdgeCorner>& on) {
  if (in_cell == nullptr) return;
  const double low0 = s.low[0], low1 = s.low[1], low2 = s.low[2];
  const double high0 = s.high[0], high1 = s.high[1], high2 = s.high[2];
  for (const Vector3D& p : *in_cell) {
    if ((p[0] < low0) | (p[0] > high0) | (p[1] < low1) | (p[1] > high1) | (p[2] < low2) |
        (p[2] > high2))
      continue;
    double along = 0.0;
    if (on_edge_inside(p, s.a, s.b, along)) on.push_back({0, 0, along, p});
  }
}

// The corners on the inside of the segment a-b, in their order along it,
// each position once (triangle and edge left 0).
void corners_on(const Vector3D& a, const Vector3D& b, const CornerIndex& index,
                std::vector<EdgeCorner>& on) {
  on.clear();
  const Segment segment(a, b);
  const std::vector<Vector3D>& positions = index.positions();
  const double cells_along = mag(b - a) / kCell;
  if (!(cells_along <= static_cast<double>(positions.size()))) {
    // An edge across more cells than there are corners (huge numbers in a
    // level) looks at every corner instead.
    for (const Vector3D& p : positions) {
      double along = 0.0;
      if (on_edge_inside(p, a, b, along)) on.push_back({0, 0, along, p});
    }
  } else if (double bl[3], bh[3]; bounds_cells(a, b, bl, bh) <= cells_along + 2.0) {
    // An edge along an axis, or near one, meets each cell of its bounds:
    // they are visited once each.
    const auto cell = [](double at) { return static_cast<std::int64_t>(at); };
    for (std::int64_t x = cell(bl[0]); x <= cell(bh[0]); ++x)
      for (std::int64_t y = cell(bl[1]); y <= cell(bh[1]); ++y)
        for (std::int64_t z = cell(bl[2]); z <= cell(bh[2]); ++z)
          look_in(index.cell_at(x, y, z), segment, on);
  } else {
    // The edge in steps of at most a cell, each step's bounds widened by the
    // reach: every cell near the edge is visited, few of them twice.
    const auto steps = static_cast<std::int64_t>(std::ceil(cells_along)) + 1;
    for (std::int64_t s = 0; s < steps; ++s) {
      const Vector3D from = a + (b - a) * (static_cast<double>(s) / static_cast<double>(steps));
      const Vector3D to = a + (b - a) * (static_cast<double>(s + 1) / static_cast<double>(steps));
      std::int64_t low[3];
      std::int64_t high[3];
      for (std::size_t i = 0; i < 3; ++i) {
        low[i] = CornerIndex::cell(std::min(from[i], to[i]) - kJunctionReach);
        high[i] = CornerIndex::cell(std::max(from[i], to[i]) + kJunctionReach);
      }
      for (std::int64_t x = low[0]; x <= high[0]; ++x)
        for (std::int64_t y = low[1]; y <= high[1]; ++y)
          for (std::int64_t z = low[2]; z <= high[2]; ++z) {
            look_in(index.cell_at(x, y, z), segment, on);
          }
    }
  }
  std::sort(on.begin(), on.end(), [](const EdgeCorner& x, const EdgeCorner& y) {
    if (x.along != y.along) return x.along < y.along;
    return lexically_less(x.position, y.position);
  });
  // Cells visited twice give a position twice.
  on.erase(std::unique(on.begin(), on.end(),
                       [](const EdgeCorner& x, const EdgeCorner& y) {
                         return x.position == y.position;
                       }),
           on.end());
}

}  // namespace

std::vector<EdgeCorner> edge_corners(const std::vector<CornerPositions>& triangles,
                                     const CornerIndex& index, const std::vector<char>* only,
                                     Marks marks, WorkerPool* pool) {
  // Neighbouring faces share their edges' ends: each edge is looked at once,
  // from its lexically lower end, for every triangle that has it.
  struct EdgeOf {
    Vector3D low, high;
    std::uint32_t triangle;
    std::uint8_t edge;
    bool reversed;
  };
  std::vector<EdgeOf> edges;
  for (std::uint32_t t = 0; t < triangles.size(); ++t) {
    if (only != nullptr && !(*only)[t]) continue;
    for (std::uint8_t k = 0; k < 3; ++k) {
      if (only != nullptr && marks == Marks::edges && ((*only)[t] >> k & 1) == 0) continue;
      const Vector3D& a = triangles[t][k];
      const Vector3D& b = triangles[t][(k + 1) % 3];
      const bool reversed = lexically_less(b, a);
      edges.push_back({reversed ? b : a, reversed ? a : b, t, k, reversed});
    }
  }
  // Edges sorted by a hash of their ends bring each edge's copies together
  // (with the rare other edge of the same hash) faster than sorting by the
  // ends themselves.
  struct Keyed {
    std::uint64_t hash;
    std::uint32_t edge;
  };
  std::vector<Keyed> keyed(edges.size());
  const Vector3DHash hash;
  for (std::uint32_t e = 0; e < edges.size(); ++e)
    keyed[e] = {hash(edges[e].low) * 0x100000001B3ull ^ hash(edges[e].high), e};
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
    return x.hash != y.hash ? x.hash < y.hash : x.edge < y.edge;
  });
  // The runs of one hash are looked at apart, in chunks on the pool's
  // threads; each (triangle, edge) gets its corners from one run, so the
  // result does not depend on the chunks.
  std::vector<std::size_t> runs;
  for (std::size_t i = 0; i < keyed.size(); ++i)
    if (i == 0 || keyed[i].hash != keyed[i - 1].hash) runs.push_back(i);
  runs.push_back(keyed.size());
  const std::size_t run_count = runs.size() - 1;
  const std::size_t chunks =
      pool == nullptr || pool->threads() <= 1 ? 1 : std::min<std::size_t>(run_count, 64);
  std::vector<std::vector<EdgeCorner>> found_in(std::max<std::size_t>(chunks, 1));
  const auto look_at_chunk = [&](std::size_t chunk) {
    std::vector<EdgeCorner>& found = found_in[chunk];
    std::vector<EdgeCorner> on;
    std::vector<char> done;
    for (std::size_t r = run_count * chunk / chunks; r < run_count * (chunk + 1) / chunks; ++r) {
      const std::size_t i = runs[r];
      const std::size_t j = runs[r + 1];
      done.assign(j - i, 0);
      for (std::size_t first = i; first < j; ++first) {
        if (done[first - i]) continue;
        const EdgeOf& looked = edges[keyed[first].edge];
        corners_on(looked.low, looked.high, index, on);
        for (std::size_t e = first; e < j; ++e) {
          const EdgeOf& edge = edges[keyed[e].edge];
          if (done[e - i] || !(edge.low == looked.low) || !(edge.high == looked.high)) continue;
          done[e - i] = 1;
          if (!edge.reversed) {
            for (const EdgeCorner& c : on)
              found.push_back({edge.triangle, edge.edge, c.along, c.position});
          } else {
            for (auto c = on.rbegin(); c != on.rend(); ++c)
              found.push_back({edge.triangle, edge.edge, 1.0 - c->along, c->position});
          }
        }
      }
    }
  };
  if (chunks > 1)
    pool->for_each(chunks, look_at_chunk);
  else if (chunks == 1)
    look_at_chunk(0);
  std::vector<EdgeCorner> found = std::move(found_in[0]);
  for (std::size_t chunk = 1; chunk < found_in.size(); ++chunk)
    found.insert(found.end(), found_in[chunk].begin(), found_in[chunk].end());
  // Each edge's corners are in order along it already.
  std::stable_sort(found.begin(), found.end(), [](const EdgeCorner& x, const EdgeCorner& y) {
    if (x.triangle != y.triangle) return x.triangle < y.triangle;
    return x.edge < y.edge;
  });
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
