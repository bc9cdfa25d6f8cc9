#include "geometry/hidden_faces.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "geometry/grid_key.hpp"
#include "geometry/visible_region.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

namespace {

// Twice the area below which a piece is a sliver of no consequence.
constexpr double kNoArea = 1e-6;

// Beyond this far from the origin no level places anything; faces and
// brushes there are left as they are (their arithmetic could overflow).
constexpr double kFarthest = 1e7;

bool within_reach(const Vector3D& low, const Vector3D& high) {
  for (std::size_t i = 0; i < 3; ++i)
    if (!(low[i] >= -kFarthest && high[i] <= kFarthest)) return false;
  return true;
}

bool has_area(const Polygon& polygon) {
  return polygon.size() >= 3 && mag(polygon_normal(polygon)) > kNoArea;
}

bool bounds_meet(const Vector3D& low, const Vector3D& high, const SolidBrush& brush) {
  for (std::size_t i = 0; i < 3; ++i)
    if (low[i] > brush.high[i] + kOnPlane || high[i] < brush.low[i] - kOnPlane) return false;
  return true;
}

// The hiding brushes by the cells of a grid their bounds meet; a brush over
// very many cells is looked at for every face instead.
class BrushGrid {
 public:
  explicit BrushGrid(const std::vector<SolidBrush>& brushes) : brushes_(brushes) {
    for (std::uint32_t b = 0; b < brushes.size(); ++b) {
      const SolidBrush& brush = brushes[b];
      if (!brush.hides || !within_reach(brush.low, brush.high)) continue;
      const Cells cells = cells_of(brush.low, brush.high);
      if (cells.count() > kMostCells) {
        everywhere_.push_back(b);
        continue;
      }
      for (std::int64_t x = cells.low[0]; x <= cells.high[0]; ++x)
        for (std::int64_t y = cells.low[1]; y <= cells.high[1]; ++y)
          for (std::int64_t z = cells.low[2]; z <= cells.high[2]; ++z)
            cells_[grid_cell_key(x, y, z)].push_back(b);
    }
  }

  // The hiding brushes whose bounds meet the bounds (bounds_meet), in file
  // order, each once (faces are looked at on several threads: the grid
  // only reads).
  void near(const Vector3D& low, const Vector3D& high, std::vector<std::uint32_t>& found) const {
    found.clear();
    const auto take = [&](std::uint32_t b) {
      if (bounds_meet(low, high, brushes_[b])) found.push_back(b);
    };
    for (const std::uint32_t b : everywhere_) take(b);
    const Cells cells = cells_of(low, high);
    if (cells.count() > kMostCells) {
      for (const auto& cell : cells_)
        for (const std::uint32_t b : cell.second) take(b);
    } else {
      for (std::int64_t x = cells.low[0]; x <= cells.high[0]; ++x)
        for (std::int64_t y = cells.low[1]; y <= cells.high[1]; ++y)
          for (std::int64_t z = cells.low[2]; z <= cells.high[2]; ++z)
            if (const auto hit = cells_.find(grid_cell_key(x, y, z)); hit != cells_.end())
              for (const std::uint32_t b : hit->second) take(b);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
  }

 private:
  static constexpr double kCell = 128.0;
  static constexpr std::int64_t kMostCells = 4096;
  // Far beyond any level's extent: cells are clamped to it.
  static constexpr double kReach = 1e7;

  struct Cells {
    std::int64_t low[3];
    std::int64_t high[3];
    std::int64_t count() const {
      return (high[0] - low[0] + 1) * (high[1] - low[1] + 1) * (high[2] - low[2] + 1);
    }
  };
  static std::int64_t cell(double at) {
    return static_cast<std::int64_t>(std::floor(std::clamp(at, -kReach, kReach) / kCell));
  }
  static Cells cells_of(const Vector3D& low, const Vector3D& high) {
    Cells cells{};
    for (std::size_t i = 0; i < 3; ++i) {
      cells.low[i] = cell(low[i] - kOnPlane);
      cells.high[i] = cell(high[i] + kOnPlane);
    }
    return cells;
  }

  const std::vector<SolidBrush>& brushes_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
  std::vector<std::uint32_t> everywhere_;
};

void bounds_of(const Polygon& polygon, Vector3D& low, Vector3D& high) {
  low = high = polygon.front();
  for (const Vector3D& corner : polygon)
    for (std::size_t i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], corner[i]);
      high[i] = std::max(high[i], corner[i]);
    }
}

// Cuts away the part of piece that brush hides. True when a part of some
// area was hidden: the rest (if any) is appended to kept. False when the
// piece is untouched (kept is left as it was).
bool cut_by_brush(const Polygon& piece, const SolidBrush& brush, const Vector3D& facing,
                  bool brush_is_later, std::vector<Polygon>& kept) {
  const std::size_t kept_before = kept.size();
  // The part inside the planes so far: the piece itself until a plane
  // splits it (most brushes near a piece have a plane it lies in front of,
  // and are done with no copy).
  const Polygon* inside = &piece;
  Polygon rest;
  Polygon front;
  Polygon back;
  for (const SolidPlane& plane : brush.planes) {
    switch (plane_side(*inside, plane.normal, plane.d)) {
      case PlaneSide::back: continue;
      case PlaneSide::front: kept.resize(kept_before); return false;
      case PlaneSide::on:
        // Flush against the brush's face from outside: hidden. On it facing
        // the same way: two faces in one plane; the later brush's stays.
        if (dot(plane.normal, facing) < 0.0 || brush_is_later) continue;
        kept.resize(kept_before);
        return false;
      case PlaneSide::both:
        split_polygon(*inside, plane.normal, plane.d, front, back);
        if (has_area(front)) kept.push_back(front);
        std::swap(rest, back);
        inside = &rest;
        continue;
    }
  }
  if (!has_area(*inside)) {
    kept.resize(kept_before);
    return false;
  }
  return true;
}

}  // namespace

std::vector<VisiblePart> visible_parts(const std::vector<SolidBrush>& brushes,
                                       const std::vector<SolidFace>& faces, WorkerPool* pool,
                                       const std::function<void()>& beside) {
  std::vector<VisiblePart> parts(faces.size());
  const BrushGrid grid(brushes);
  // Each face is cut apart from the others: the faces go in chunks to the
  // pool's threads, each chunk with scratch of its own.
  const std::size_t chunks =
      pool == nullptr || pool->threads() <= 1 ? 1 : std::min<std::size_t>(faces.size(), 64);
  const auto cut_chunk = [&](std::size_t chunk) {
    std::vector<std::uint32_t> near;
    std::vector<Polygon> pieces;
    std::vector<Polygon> next;
    for (std::size_t f = faces.size() * chunk / chunks; f < faces.size() * (chunk + 1) / chunks;
         ++f) {
      const SolidFace& face = faces[f];
      // Corners where more than three planes meet come more than once.
      const Polygon polygon = without_repeats(face.polygon);
      if (!has_area(polygon)) continue;
      Vector3D low;
      Vector3D high;
      bounds_of(polygon, low, high);
      if (!within_reach(low, high)) continue;
      grid.near(low, high, near);
      pieces.assign(1, polygon);
      bool cut = false;
      for (const std::uint32_t b : near) {
        if (b == face.brush) continue;
        next.clear();
        // A piece the brush leaves as it is moves on, uncopied (most brushes
        // near a face leave it as it is).
        for (Polygon& piece : pieces) {
          if (cut_by_brush(piece, brushes[b], face.normal, b > face.brush, next)) {
            cut = true;
          } else {
            next.push_back(std::move(piece));
          }
        }
        std::swap(pieces, next);
        if (pieces.empty()) break;
      }
      if (!cut) continue;
      if (pieces.empty()) {
        parts[f].fate = FaceFate::removed;
        continue;
      }
      const Vector3D winding = polygon_normal(polygon);
      if (!region_pieces(polygon, winding, pieces)) {
        share_edge_corners(pieces);
        join_convex(pieces, winding);
      }
      for (Polygon& piece : pieces) piece = without_repeats(piece);
      parts[f].fate = FaceFate::cut;
      parts[f].pieces = std::move(pieces);
      pieces = {};
    }
  };
  if (chunks > 1) {
    pool->for_each_beside(beside, chunks, cut_chunk);
  } else {
    if (beside) beside();
    if (!faces.empty()) cut_chunk(0);
  }
  return parts;
}

}  // namespace quarvel
