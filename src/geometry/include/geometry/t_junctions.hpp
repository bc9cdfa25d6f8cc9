#pragma once
// T-junctions of a triangle mesh: corners of one triangle lying on the
// inside of another triangle's edge. The model compiler keeps positions to
// hundredths, so a corner that close to an edge must become a corner of
// that edge, or the mesh shows cracks along it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/convex_polygon.hpp"
#include "geometry/vector3d.hpp"

namespace quarvel {

class WorkerPool;

// A corner this close to an edge (and this far from both of its ends) lies
// on the edge's inside.
inline constexpr double kJunctionReach = 0.01;

// T-junctions are mended in rounds (a triangle cut again can have a new
// inner edge through a corner lying on it); this many at most.
inline constexpr int kMendRounds = 4;

// Runs round(fresh) until a round adds no triangle, kMendRounds at most,
// and returns the triangles added; fresh starts empty (every triangle is
// looked at) and each round leaves in it the triangles it made.
template <class Round>
std::size_t mend_in_rounds(Round&& round) {
  std::size_t added = 0;
  std::vector<char> fresh;
  for (int r = 0; r < kMendRounds; ++r) {
    const std::size_t more = round(fresh);
    if (more == 0) break;
    added += more;
  }
  return added;
}

// The positions of a triangle's corners.
using CornerPositions = std::array<Vector3D, 3>;

// A corner position on the inside of a triangle's edge: edge k runs from
// corner k to corner (k + 1) % 3; along is where on it (0 < along < 1)
// the position is nearest.
struct EdgeCorner {
  std::uint32_t triangle = 0;
  std::uint8_t edge = 0;
  double along = 0.0;
  Vector3D position;
};

// The corner positions of a mesh, each once, by the cells of a grid.
class CornerIndex {
 public:
  explicit CornerIndex(const std::vector<CornerPositions>& triangles);
  const std::vector<Vector3D>& positions() const { return positions_; }
  // The positions in a cell, or none.
  const std::vector<Vector3D>* cell_at(std::int64_t x, std::int64_t y, std::int64_t z) const;
  static std::int64_t cell(double at);

 private:
  std::vector<Vector3D> positions_;
  std::unordered_map<std::uint64_t, std::vector<Vector3D>> cells_;
  // One bit per cell key's hash: most cells an edge passes hold no corner,
  // and the bit says so without a look into the map.
  std::vector<std::uint64_t> occupied_;
};

// What the marks of edge_corners' only name: whole triangles (any mark
// but 0), or edges (bit k of a triangle's mark: its edge k).
enum class Marks { triangles, edges };

// Every corner position of the index that lies on the inside of an edge of
// the triangles, sorted by triangle, edge and along; each position once per
// edge. Corners are looked up through the index's grid, so the work grows
// with the edges' length in cells, not with the number of corners. With
// only, just the triangles or edges it marks are looked at. With a pool,
// the edges are looked at on its threads.
std::vector<EdgeCorner> edge_corners(const std::vector<CornerPositions>& triangles,
                                     const CornerIndex& index,
                                     const std::vector<char>* only = nullptr,
                                     Marks marks = Marks::triangles, WorkerPool* pool = nullptr);

// A corner of a triangle with its edge corners put in: the position and
// where it lies on the triangle's edge (along 0: the edge's first corner).
struct SplitCorner {
  std::uint8_t edge = 0;
  double along = 0.0;
  Vector3D position;
};

// The triangle's corners with its edge corners (from first to last, all of
// that triangle) put into its edges, in the triangle's winding.
std::vector<SplitCorner> split_outline(const CornerPositions& triangle, const EdgeCorner* first,
                                       const EdgeCorner* last);

// Corners of a cut outline within reach of an earlier one (a corner put in
// where the triangle already has one within reach, or one near a sharp tip
// that lies on both of its edges) are dropped, with the records kept beside
// them.
template <class Record>
void drop_repeated_corners(Polygon& outline, std::vector<Record>& records) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    bool repeated = false;
    for (std::size_t j = 0; j < kept && !repeated; ++j)
      repeated = mag(outline[i] - outline[j]) <= kJunctionReach;
    if (repeated) continue;
    outline[kept] = outline[i];
    records[kept] = records[i];
    ++kept;
  }
  outline.resize(kept);
  records.resize(kept);
}

// True when p lies on the inside of the segment a-b (within
// kJunctionReach of it, farther than that from both ends); along tells
// where.
bool on_edge_inside(const Vector3D& p, const Vector3D& a, const Vector3D& b, double& along);

}  // namespace quarvel
