#include "geometry/visible_region.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace quarvel {

namespace {

// More corners than this in one face's pieces: the region is left as cut
// (finding bridges and ears grows with the square of the corners).
constexpr std::size_t kMostCorners = 512;

struct Point2 {
  double x = 0.0;
  double y = 0.0;
};

// Twice the signed area of o, a, b: positive where they run counter-clockwise.
double cross2(const Point2& o, const Point2& a, const Point2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double distance2(const Point2& a, const Point2& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

// How far p lies left of the line from a to b (zero when a and b coincide).
double left_of(const Point2& a, const Point2& b, const Point2& p) {
  const double length = distance2(a, b);
  return length == 0.0 ? 0.0 : cross2(a, b, p) / length;
}

using Loop = std::vector<std::uint32_t>;

// The corners of the pieces, each position once, seen in the face's plane
// from where the winding runs counter-clockwise.
class Corners {
 public:
  explicit Corners(const Vector3D& winding) {
    std::size_t axis = 0;
    for (std::size_t i = 1; i < 3; ++i)
      if (std::abs(winding[i]) > std::abs(winding[axis])) axis = i;
    u_ = (axis + 1) % 3;
    v_ = (axis + 2) % 3;
    if (winding[axis] < 0.0) std::swap(u_, v_);
  }

  // The number of the corner at p: the first one within kOnPlane, or a new
  // one.
  std::uint32_t number(const Vector3D& p) {
    const double x = p[u_];
    std::uint32_t found = kNoCorner;
    for (auto at = first_from(x - kOnPlane); at != by_u_.end() && at->first <= x + kOnPlane; ++at)
      if (dot(positions_[at->second] - p, positions_[at->second] - p) <= kOnPlane * kOnPlane)
        found = std::min(found, at->second);
    if (found != kNoCorner) return found;
    const auto id = static_cast<std::uint32_t>(positions_.size());
    positions_.push_back(p);
    flat_.push_back({p[u_], p[v_]});
    by_u_.insert(first_from(x), {x, id});
    return id;
  }

  // Calls take(number) for each corner whose flat x lies within [low, high].
  template <class Take>
  void each_between(double low, double high, const Take& take) const {
    for (auto at = first_from(low); at != by_u_.end() && at->first <= high; ++at) take(at->second);
  }

  std::size_t size() const { return positions_.size(); }
  const Vector3D& position(std::uint32_t i) const { return positions_[i]; }
  const Point2& flat(std::uint32_t i) const { return flat_[i]; }

 private:
  static constexpr std::uint32_t kNoCorner = std::numeric_limits<std::uint32_t>::max();
  using ByU = std::vector<std::pair<double, std::uint32_t>>;
  ByU::const_iterator first_from(double x) const {
    return std::lower_bound(by_u_.begin(), by_u_.end(), x,
                            [](const std::pair<double, std::uint32_t>& e, double v) { return e.first < v; });
  }
  ByU::iterator first_from(double x) {
    return std::lower_bound(by_u_.begin(), by_u_.end(), x,
                            [](const std::pair<double, std::uint32_t>& e, double v) { return e.first < v; });
  }

  std::size_t u_ = 0;
  std::size_t v_ = 1;
  std::vector<Vector3D> positions_;
  std::vector<Point2> flat_;
  ByU by_u_;  // the corners by their flat x
};

double loop_area(const Corners& corners, const Loop& loop) {
  double twice = 0.0;
  const Point2& o = corners.flat(loop.front());
  for (std::size_t i = 1; i + 1 < loop.size(); ++i)
    twice += cross2(o, corners.flat(loop[i]), corners.flat(loop[i + 1]));
  return twice / 2.0;
}

// The numbers of the corners lying inside the edge from a to b (within
// kOnPlane of it, away from both ends), in their order along it.
void corners_inside(const Corners& corners, std::uint32_t a, std::uint32_t b,
                    std::vector<std::pair<double, std::uint32_t>>& inside) {
  inside.clear();
  const Point2& pa = corners.flat(a);
  const Point2& pb = corners.flat(b);
  const double length = distance2(pa, pb);
  if (length <= kOnPlane) return;
  const double low_x = std::min(pa.x, pb.x) - kOnPlane, high_x = std::max(pa.x, pb.x) + kOnPlane;
  const double low_y = std::min(pa.y, pb.y) - kOnPlane, high_y = std::max(pa.y, pb.y) + kOnPlane;
  corners.each_between(low_x, high_x, [&](std::uint32_t c) {
    const Point2& p = corners.flat(c);
    if (p.y < low_y || p.y > high_y || c == a || c == b) return;
    const double along = ((p.x - pa.x) * (pb.x - pa.x) + (p.y - pa.y) * (pb.y - pa.y)) / length;
    if (along <= kOnPlane || along >= length - kOnPlane) return;
    if (std::abs(cross2(pa, pb, p) / length) <= kOnPlane) inside.push_back({along, c});
  });
  std::sort(inside.begin(), inside.end());
}

// The region's outline: the pieces' edges, split at the corners lying on
// them, that no neighbour runs the other way, chained into loops. False
// when a corner has more than one edge out or in (a hole touching the
// outline at a point, pieces overlapping) or a chain does not close.
bool outline_loops(const std::vector<Polygon>& pieces, Corners& corners,
                   std::vector<Loop>& loops) {
  std::vector<std::uint32_t> numbers;  // of every piece's corners, piece after piece
  for (const Polygon& piece : pieces) {
    for (const Vector3D& p : piece) numbers.push_back(corners.number(p));
    if (corners.size() > kMostCorners) return false;
  }
  // Each edge by its lower corner first, +1 when run upwards, -1 when run
  // downwards: summed, shared edges cancel.
  struct Run {
    std::uint32_t low, high;
    int way;
    bool operator<(const Run& other) const {
      return low != other.low ? low < other.low : high < other.high;
    }
  };
  std::vector<Run> edges;
  const auto run = [&](std::uint32_t a, std::uint32_t b) {
    if (a != b) edges.push_back({std::min(a, b), std::max(a, b), a < b ? 1 : -1});
  };
  std::vector<std::pair<double, std::uint32_t>> inside;
  std::size_t first = 0;
  for (const Polygon& piece : pieces) {
    const std::size_t n = piece.size();
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t from = numbers[first + i];
      const std::uint32_t to = numbers[first + (i + 1) % n];
      corners_inside(corners, from, to, inside);
      for (const auto& [along, c] : inside) {
        run(from, c);
        from = c;
      }
      run(from, to);
    }
    first += n;
  }
  std::sort(edges.begin(), edges.end());
  std::vector<std::pair<std::pair<std::uint32_t, std::uint32_t>, int>> runs;
  for (const Run& e : edges) {
    if (!runs.empty() && runs.back().first == std::make_pair(e.low, e.high))
      runs.back().second += e.way;
    else
      runs.push_back({{e.low, e.high}, e.way});
  }
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> next(corners.size(), kNone);
  std::vector<bool> entered(corners.size(), false);
  for (const auto& [edge, count] : runs) {
    if (count == 0) continue;
    if (count != 1 && count != -1) return false;
    const std::uint32_t from = count == 1 ? edge.first : edge.second;
    const std::uint32_t to = count == 1 ? edge.second : edge.first;
    if (next[from] != kNone || entered[to]) return false;
    next[from] = to;
    entered[to] = true;
  }
  std::vector<bool> taken(corners.size(), false);
  for (std::uint32_t start = 0; start < corners.size(); ++start) {
    if (next[start] == kNone || taken[start]) continue;
    Loop loop;
    std::uint32_t at = start;
    while (!taken[at]) {
      taken[at] = true;
      loop.push_back(at);
      at = next[at];
      if (at == kNone) return false;
    }
    if (at != start) return false;
    loops.push_back(std::move(loop));
  }
  for (std::uint32_t i = 0; i < corners.size(); ++i)
    if (entered[i] != (next[i] != kNone)) return false;
  return !loops.empty();
}

// Drops the corners that lie on a straight run of the loop, but never one
// of the face's own. False when fewer than three are left.
bool drop_straight(const Corners& corners, const std::vector<bool>& own, Loop& loop) {
  bool dropped = true;
  while (dropped && loop.size() >= 3) {
    dropped = false;
    for (std::size_t i = 0; i < loop.size() && loop.size() >= 3; ++i) {
      const std::size_t n = loop.size();
      if (own[loop[i]]) continue;
      const Point2& prev = corners.flat(loop[(i + n - 1) % n]);
      const Point2& next = corners.flat(loop[(i + 1) % n]);
      if (std::abs(left_of(prev, next, corners.flat(loop[i]))) > kOnPlane) continue;
      loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
      dropped = true;
      --i;
    }
  }
  return loop.size() >= 3;
}

bool contains(const Corners& corners, const Loop& loop, const Point2& p) {
  bool inside = false;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const Point2& a = corners.flat(loop[i]);
    const Point2& b = corners.flat(loop[j]);
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

// True when the direction from the corner at loop[i] towards p points into
// the region (which lies left of the loop's edges).
bool points_inside(const Corners& corners, const Loop& loop, std::size_t i, const Point2& p) {
  const std::size_t n = loop.size();
  const Point2& prev = corners.flat(loop[(i + n - 1) % n]);
  const Point2& at = corners.flat(loop[i]);
  const Point2& next = corners.flat(loop[(i + 1) % n]);
  const bool after = left_of(at, next, p) > kOnPlane;
  const bool before = left_of(prev, at, p) > kOnPlane;
  return cross2(prev, at, next) > 0.0 ? after && before : after || before;
}

// True when the segment a-b comes within kOnPlane of the edge c-d (edges
// that end where the segment does are the caller's to leave out).
bool segments_meet(const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
  if (std::max(c.x, d.x) < std::min(a.x, b.x) - kOnPlane ||
      std::min(c.x, d.x) > std::max(a.x, b.x) + kOnPlane ||
      std::max(c.y, d.y) < std::min(a.y, b.y) - kOnPlane ||
      std::min(c.y, d.y) > std::max(a.y, b.y) + kOnPlane)
    return false;
  const double c_side = left_of(a, b, c);
  const double d_side = left_of(a, b, d);
  if ((c_side > kOnPlane && d_side > kOnPlane) || (c_side < -kOnPlane && d_side < -kOnPlane))
    return false;
  const double a_side = left_of(c, d, a);
  const double b_side = left_of(c, d, b);
  return !((a_side > kOnPlane && b_side > kOnPlane) || (a_side < -kOnPlane && b_side < -kOnPlane));
}

// True when the segment between corners a and b crosses or touches no edge
// of the loops away from a and b.
bool clear_between(const Corners& corners, const std::vector<const Loop*>& loops,
                   std::uint32_t a, std::uint32_t b) {
  for (const Loop* loop : loops) {
    const std::size_t n = loop->size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t c = (*loop)[i];
      const std::uint32_t d = (*loop)[(i + 1) % n];
      if (c == a || c == b || d == a || d == b) continue;
      if (segments_meet(corners.flat(a), corners.flat(b), corners.flat(c), corners.flat(d)))
        return false;
    }
  }
  return true;
}

// Joins each hole into the outer loop by the shortest segment that runs
// inside the region from a corner of the hole to a corner of the loop,
// there and back: one loop that turns back on itself along the bridges.
bool bridge_holes(const Corners& corners, Loop& outer, std::vector<Loop>& holes) {
  for (std::size_t h = 0; h < holes.size(); ++h) {
    std::vector<const Loop*> walls{&outer};
    for (std::size_t k = h; k < holes.size(); ++k) walls.push_back(&holes[k]);
    const Loop& hole = holes[h];
    double shortest = std::numeric_limits<double>::infinity();
    std::size_t best_outer = 0;
    std::size_t best_hole = 0;
    for (std::size_t i = 0; i < hole.size(); ++i) {
      const Point2& from = corners.flat(hole[i]);
      for (std::size_t j = 0; j < outer.size(); ++j) {
        const Point2& to = corners.flat(outer[j]);
        const double length = distance2(from, to);
        if (!(length < shortest) || outer[j] == hole[i]) continue;
        if (!points_inside(corners, outer, j, from) || !points_inside(corners, hole, i, to))
          continue;
        if (!clear_between(corners, walls, hole[i], outer[j])) continue;
        shortest = length;
        best_outer = j;
        best_hole = i;
      }
    }
    if (shortest == std::numeric_limits<double>::infinity()) return false;
    Loop joined(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(best_outer + 1));
    for (std::size_t k = 0; k <= hole.size(); ++k)
      joined.push_back(hole[(best_hole + k) % hole.size()]);
    joined.insert(joined.end(), outer.begin() + static_cast<std::ptrdiff_t>(best_outer),
                  outer.end());
    outer = std::move(joined);
  }
  return true;
}

using Triangle3 = std::array<std::uint32_t, 3>;

// Ear clipping of a loop that may turn back on itself along bridges (a
// corner there comes twice, under one number). False when no ear is left.
bool clip_ears(const Corners& corners, Loop loop, std::vector<Triangle3>& triangles) {
  std::size_t from = 0;
  while (loop.size() > 3) {
    const std::size_t n = loop.size();
    bool clipped = false;
    for (std::size_t step = 0; step < n && !clipped; ++step) {
      const std::size_t k = (from + step) % n;
      const std::uint32_t a = loop[(k + n - 1) % n];
      const std::uint32_t b = loop[k];
      const std::uint32_t c = loop[(k + 1) % n];
      const Point2& pa = corners.flat(a);
      const Point2& pb = corners.flat(b);
      const Point2& pc = corners.flat(c);
      if (a == c || left_of(pa, pc, pb) > -kOnPlane) continue;  // not a tip turning left
      bool empty = true;
      for (const std::uint32_t other : loop) {
        if (other == a || other == b || other == c) continue;
        const Point2& p = corners.flat(other);
        if (left_of(pa, pb, p) >= -kOnPlane && left_of(pb, pc, p) >= -kOnPlane &&
            left_of(pc, pa, p) >= -kOnPlane) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      triangles.push_back({a, b, c});
      loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(k));
      from = k == 0 ? 0 : k - 1;
      clipped = true;
    }
    if (!clipped) return false;
  }
  const Point2& pa = corners.flat(loop[0]);
  const Point2& pb = corners.flat(loop[1]);
  const Point2& pc = corners.flat(loop[2]);
  if (left_of(pa, pc, pb) > -kOnPlane) return false;
  triangles.push_back({loop[0], loop[1], loop[2]});
  return true;
}

// True when no two triangles overlap by more than kOnPlane: with every
// triangle turning left and their areas summing to the loops', they then
// cover the region exactly once.
bool apart(const Corners& corners, const std::vector<Triangle3>& triangles) {
  const auto separated = [&](const Triangle3& s, const Triangle3& t) {
    for (std::size_t e = 0; e < 3; ++e) {
      const Point2& a = corners.flat(s[e]);
      const Point2& b = corners.flat(s[(e + 1) % 3]);
      bool outside = true;
      for (const std::uint32_t p : t)
        if (left_of(a, b, corners.flat(p)) > kOnPlane) outside = false;
      if (outside) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < triangles.size(); ++i)
    for (std::size_t j = i + 1; j < triangles.size(); ++j)
      if (!separated(triangles[i], triangles[j]) && !separated(triangles[j], triangles[i]))
        return false;
  return true;
}

double pieces_area(const std::vector<Polygon>& pieces) {
  double sum = 0.0;
  for (const Polygon& piece : pieces) sum += mag(polygon_normal(piece)) / 2.0;
  return sum;
}

double perimeter(const std::vector<Polygon>& pieces) {
  double sum = 0.0;
  for (const Polygon& piece : pieces)
    for (std::size_t i = 0; i < piece.size(); ++i)
      sum += mag(piece[(i + 1) % piece.size()] - piece[i]);
  return sum;
}

}  // namespace

bool region_pieces(std::span<const Vector3D> face, const Vector3D& winding,
                   std::vector<Polygon>& pieces) {
  // One piece is convex and has no corner a cut line ran on to: nothing to
  // gain.
  if (pieces.size() < 2 || !(mag(winding) > 0.0)) return false;
  Corners corners(winding);
  std::vector<Loop> loops;
  if (!outline_loops(pieces, corners, loops)) return false;
  std::vector<bool> own(corners.size(), false);
  for (std::uint32_t i = 0; i < corners.size(); ++i)
    for (const Vector3D& corner : face)
      if (dot(corner - corners.position(i), corner - corners.position(i)) <=
          kOnPlane * kOnPlane)
        own[i] = true;
  std::vector<Loop> outers;
  std::vector<Loop> holes;
  std::vector<double> outer_areas;
  for (Loop& loop : loops) {
    if (!drop_straight(corners, own, loop)) return false;
    const double area = loop_area(corners, loop);
    if (area > kOnPlane) {
      outers.push_back(std::move(loop));
      outer_areas.push_back(area);
    } else if (area < -kOnPlane) {
      holes.push_back(std::move(loop));
    } else {
      return false;
    }
  }
  // Each hole goes with the smallest outer loop around it.
  std::vector<std::vector<Loop>> holes_of(outers.size());
  for (Loop& hole : holes) {
    std::size_t around = outers.size();
    for (std::size_t o = 0; o < outers.size(); ++o)
      if (contains(corners, outers[o], corners.flat(hole.front())) &&
          (around == outers.size() || outer_areas[o] < outer_areas[around]))
        around = o;
    if (around == outers.size()) return false;
    holes_of[around].push_back(std::move(hole));
  }
  std::vector<Triangle3> triangles;
  for (std::size_t o = 0; o < outers.size(); ++o) {
    if (!bridge_holes(corners, outers[o], holes_of[o])) return false;
    if (!clip_ears(corners, outers[o], triangles)) return false;
  }
  if (!apart(corners, triangles)) return false;
  const double before = pieces_area(pieces);
  const double tolerance = kOnPlane * perimeter(pieces);
  std::vector<Polygon> joined;
  joined.reserve(triangles.size());
  double triangles_area = 0.0;
  for (const Triangle3& t : triangles) {
    joined.push_back({corners.position(t[0]), corners.position(t[1]), corners.position(t[2])});
    triangles_area += mag(polygon_normal(joined.back())) / 2.0;
  }
  if (std::abs(triangles_area - before) > tolerance) return false;
  join_convex(joined, winding);
  for (Polygon& piece : joined) piece = without_repeats(piece);
  pieces = std::move(joined);
  return true;
}

}  // namespace quarvel
