#pragma once
// T-junctions of a triangle mesh: corners of one triangle lying on the
// inside of another triangle's edge. The model compiler keeps positions to
// hundredths, so a corner that close to an edge must become a corner of
// that edge, or the mesh shows cracks along it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// A corner position in its group (the corners of one texture group, say).
struct GroupedPosition {
  Vector3D position;
  std::uint32_t group = 0;
};

// Corner positions by group (the corners of one texture group, say) and by
// the cells of a grid: each position once per group. The cells are kept in
// flat arrays behind open-addressing tables, so that building the index
// allocates a few arrays, not one per cell; the cells are shared out among
// parts by their hash, and with a pool the parts are built on its threads.
class CornerIndex {
 public:
  using PositionVisit = std::function<void(const Vector3D&, std::uint32_t)>;
  // Calls visit(position, group) for every position.
  using PositionSource = std::function<void(const PositionVisit&)>;

  // The corners of the triangles, all in group 0.
  explicit CornerIndex(const std::vector<CornerPositions>& triangles);
  // positions[i] in group groups[i] (both of one length).
  CornerIndex(const std::vector<Vector3D>& positions, const std::vector<std::uint32_t>& groups);
  // About count positions, from each.
  CornerIndex(std::size_t count, const PositionSource& each, WorkerPool* pool = nullptr);
  // The positions of the pieces (as threads gather them, each its own),
  // the parts built on the pool's threads with one.
  using PositionPieces = std::vector<std::vector<GroupedPosition>>;
  explicit CornerIndex(const PositionPieces& pieces, WorkerPool* pool = nullptr);
  // The positions of group lying on the inside of the segment a-b (see
  // on_edge_inside), in their order along it, each once (triangle and edge
  // left 0); on is emptied first. The work grows with the segment's length
  // in cells, not with the number of corners.
  void corners_on(const Vector3D& a, const Vector3D& b, std::uint32_t group,
                  std::vector<EdgeCorner>& on) const;

  static std::int64_t cell(double at);

 private:
  struct Cell {
    std::uint64_t key = 0;  // grid_cell_key
    std::uint32_t group = 0;
    std::uint32_t first = 0;  // into the part's positions
    std::uint32_t count = 0;
  };
  struct Slot {
    std::uint32_t tag = 0;  // 0: empty
    std::uint32_t cell = 0;
  };
  struct Part {
    std::vector<Vector3D> positions;  // by cell
    std::vector<Cell> cells;
    std::vector<Slot> slots;
    // A bit for each hash's stretch of bits (32 bits per cell at least): most
    // cells looked for hold nothing, and the bit, in a table small enough for
    // the cache, mostly says so before a look at the slots.
    std::vector<std::uint64_t> occupied;
    bool may_hold(std::uint64_t hash) const {
      const std::size_t bit = static_cast<std::size_t>(hash >> 12) & (64 * occupied.size() - 1);
      return (occupied[bit >> 6] >> (bit & 63) & 1) != 0;
    }
    std::size_t slot_of(std::uint64_t key, std::uint32_t group, std::uint64_t hash) const;
    void add_cell(std::size_t slot, std::uint64_t key, std::uint32_t group, std::uint64_t hash);
    void build(const PositionPieces& pieces, std::size_t part, std::size_t parts);
  };
  // The positions of a cell (none: both null).
  struct Run {
    const Vector3D* first;
    const Vector3D* last;
  };
  Run cell_at(std::int64_t x, std::int64_t y, std::int64_t z, std::uint32_t group) const;

  void count_distinct();

  std::vector<Part> parts_;
  std::size_t distinct_ = 0;  // positions kept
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
