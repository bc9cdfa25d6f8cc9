#include "geometry/convex_polygon.hpp"

#include <algorithm>
#include <cmath>

namespace quarvel {

namespace {

double length_squared(const Vector3D& a) { return dot(a, a); }

bool same_point(const Vector3D& a, const Vector3D& b) {
  return length_squared(a - b) <= kOnPlane * kOnPlane;
}

// True when p lies on the segment a-b, away from both ends.
bool inside_edge(const Vector3D& p, const Vector3D& a, const Vector3D& b) {
  const Vector3D edge = b - a;
  const double edge_squared = length_squared(edge);
  if (edge_squared <= kOnPlane * kOnPlane) return false;
  const double along = dot(p - a, edge) / edge_squared;
  if (along <= 0.0 || along >= 1.0) return false;
  if (same_point(p, a) || same_point(p, b)) return false;
  return length_squared(p - (a + edge * along)) <= kOnPlane * kOnPlane;
}

// How far b lies left of the line from a to c, seen from the tip of the
// unit vector facing: positive where the polygon turns counter-clockwise.
// Zero when a and c coincide.
double turn(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& facing) {
  const double chord = mag(c - a);
  if (chord == 0.0) return 0.0;
  return dot(cross(b - a, c - b), facing) / chord;
}

// A corner nearer than this to the line through its neighbours lies on a
// straight run.
constexpr double kStraight = kOnPlane;

Vector3D unit(const Vector3D& facing) {
  const double length = mag(facing);
  return length > 0.0 ? facing / length : facing;
}

}  // namespace

PlaneSide plane_side(const Polygon& polygon, const Vector3D& normal, double d) {
  bool front = false;
  bool back = false;
  for (const Vector3D& corner : polygon) {
    const double distance = dot(normal, corner) - d;
    front = front || distance > kOnPlane;
    back = back || distance < -kOnPlane;
  }
  if (front && back) return PlaneSide::both;
  if (front) return PlaneSide::front;
  if (back) return PlaneSide::back;
  return PlaneSide::on;
}

void split_polygon(const Polygon& polygon, const Vector3D& normal, double d, Polygon& front,
                   Polygon& back) {
  front.clear();
  back.clear();
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3D& a = polygon[i];
    const Vector3D& b = polygon[(i + 1) % n];
    const double da = dot(normal, a) - d;
    const double db = dot(normal, b) - d;
    const int sa = da > kOnPlane ? 1 : (da < -kOnPlane ? -1 : 0);
    const int sb = db > kOnPlane ? 1 : (db < -kOnPlane ? -1 : 0);
    if (sa >= 0) front.push_back(a);
    if (sa <= 0) back.push_back(a);
    if (sa * sb < 0) {
      const Vector3D crossing = a + (b - a) * (da / (da - db));
      front.push_back(crossing);
      back.push_back(crossing);
    }
  }
}

namespace {

// Bounds of points, and whether a point or other bounds come within margin.
struct Bounds {
  Vector3D low, high;
  explicit Bounds(const Vector3D& p) : low(p), high(p) {}
  void widen(const Vector3D& p) {
    for (std::size_t i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], p[i]);
      high[i] = std::max(high[i], p[i]);
    }
  }
  bool near(const Vector3D& p, double margin) const {
    for (std::size_t i = 0; i < 3; ++i)
      if (p[i] < low[i] - margin || p[i] > high[i] + margin) return false;
    return true;
  }
  bool near(const Bounds& other, double margin) const {
    for (std::size_t i = 0; i < 3; ++i)
      if (other.high[i] < low[i] - margin || other.low[i] > high[i] + margin) return false;
    return true;
  }
  bool within(const Bounds& other) const {
    for (std::size_t i = 0; i < 3; ++i)
      if (low[i] < other.low[i] || high[i] > other.high[i]) return false;
    return true;
  }
  Bounds widened(double margin) const {
    Bounds wide = *this;
    for (std::size_t i = 0; i < 3; ++i) {
      wide.low[i] -= margin;
      wide.high[i] += margin;
    }
    return wide;
  }
};

Bounds bounds_of(const Polygon& polygon) {
  Bounds bounds(polygon.empty() ? Vector3D() : polygon.front());
  for (const Vector3D& p : polygon) bounds.widen(p);
  return bounds;
}

}  // namespace

void share_edge_corners(std::vector<Polygon>& polygons) {
  // A corner inside an edge lies within kOnPlane of it: polygons and
  // corners farther from the edge's bounds (by twice that, for rounding)
  // are passed over without the test.
  constexpr double kMargin = 2.0 * kOnPlane;
  std::vector<Bounds> bounds;
  bounds.reserve(polygons.size());
  for (const Polygon& polygon : polygons) bounds.push_back(bounds_of(polygon));
  // The polygons near a room about polygon p (its bounds, widened), in
  // their order: its edges lie in the room until corners put in widen it
  // past, and only these can come near them.
  std::vector<std::size_t> near;
  Bounds room(Vector3D{});
  const auto look_around = [&](std::size_t p) {
    room = bounds[p].widened(4.0 * kMargin);
    near.clear();
    for (std::size_t q = 0; q < polygons.size(); ++q)
      if (q != p && room.near(bounds[q], kMargin)) near.push_back(q);
  };
  for (std::size_t p = 0; p < polygons.size(); ++p) {
    look_around(p);
    for (std::size_t i = 0; i < polygons[p].size(); ++i) {
      const Vector3D a = polygons[p][i];
      const Vector3D b = polygons[p][(i + 1) % polygons[p].size()];
      Bounds edge(a);
      edge.widen(b);
      // The nearest corner of another polygon inside the edge goes in
      // first; the edge from it is looked at next.
      const Vector3D* nearest = nullptr;
      double nearest_along = 2.0;
      for (const std::size_t q : near) {
        if (!edge.near(bounds[q], kMargin)) continue;
        for (const Vector3D& corner : polygons[q]) {
          if (!edge.near(corner, kMargin) || !inside_edge(corner, a, b)) continue;
          const double along = dot(corner - a, b - a);
          if (along < nearest_along) {
            nearest_along = along;
            nearest = &corner;
          }
        }
      }
      if (nearest != nullptr) {
        const Vector3D corner = *nearest;
        polygons[p].insert(polygons[p].begin() + static_cast<std::ptrdiff_t>(i + 1), corner);
        bounds[p].widen(corner);
        if (!bounds[p].within(room)) look_around(p);
      }
    }
  }
}

namespace {

// Convex, with no corner twice in a row and no spike (a corner whose
// neighbours coincide).
bool is_convex(const Polygon& polygon, const Vector3D& facing) {
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3D& prev = polygon[(i + n - 1) % n];
    const Vector3D& next = polygon[(i + 1) % n];
    if (same_point(polygon[i], next) || same_point(prev, next)) return false;
    if (turn(prev, polygon[i], next, facing) < -kStraight) return false;
  }
  return true;
}

// Drops the corner at index i when it lies in the middle of a straight run.
void drop_if_straight(Polygon& polygon, std::size_t i, const Vector3D& facing) {
  const std::size_t n = polygon.size();
  if (n <= 3) return;
  if (std::abs(turn(polygon[(i + n - 1) % n], polygon[i], polygon[(i + 1) % n], facing)) <=
      kStraight)
    polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(i));
}

// The union of a and b when they share an edge (in opposite directions) and
// the union is convex.
bool try_join(const Polygon& a, const Polygon& b, const Vector3D& facing, Polygon& joined) {
  const std::size_t na = a.size();
  const std::size_t nb = b.size();
  for (std::size_t i = 0; i < na; ++i) {
    const Vector3D& a0 = a[i];
    const Vector3D& a1 = a[(i + 1) % na];
    for (std::size_t j = 0; j < nb; ++j) {
      if (!same_point(b[j], a1) || !same_point(b[(j + 1) % nb], a0)) continue;
      joined.clear();
      for (std::size_t k = 0; k < na; ++k) joined.push_back(a[(i + 1 + k) % na]);
      for (std::size_t k = 2; k < nb; ++k) joined.push_back(b[(j + k) % nb]);
      if (!is_convex(joined, facing)) return false;
      // The ends of the shared edge: a0 at na - 1, a1 at 0.
      drop_if_straight(joined, na - 1, facing);
      drop_if_straight(joined, 0, facing);
      return true;
    }
  }
  return false;
}

}  // namespace

void join_convex(std::vector<Polygon>& polygons, const Vector3D& winding) {
  const Vector3D facing = unit(winding);
  Polygon joined;
  bool changed = true;
  while (changed) {
    changed = false;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
      for (std::size_t j = i + 1; j < polygons.size();) {
        if (try_join(polygons[i], polygons[j], facing, joined)) {
          std::swap(polygons[i], joined);
          polygons.erase(polygons.begin() + static_cast<std::ptrdiff_t>(j));
          changed = true;
          j = i + 1;
        } else {
          ++j;
        }
      }
    }
  }
}

void triangulate_convex(const Polygon& polygon, const Vector3D& winding,
                        std::vector<CornerTriangle>& triangles, double straight) {
  const Vector3D facing = unit(winding);
  triangles.clear();
  std::vector<std::size_t> left(polygon.size());
  for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
  const auto straight_after_dropping = [&](std::size_t drop) {
    // True when every corner but left[drop] lies on one line.
    const std::size_t n = left.size();
    for (std::size_t k = 0; k < n; ++k) {
      if (k == drop) continue;
      std::size_t prev = (k + n - 1) % n;
      if (prev == drop) prev = (prev + n - 1) % n;
      std::size_t next = (k + 1) % n;
      if (next == drop) next = (next + 1) % n;
      if (turn(polygon[left[prev]], polygon[left[k]], polygon[left[next]], facing) > straight)
        return false;
    }
    return true;
  };
  while (left.size() >= 3) {
    const std::size_t n = left.size();
    bool clipped = false;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t prev = left[(k + n - 1) % n];
      const std::size_t next = left[(k + 1) % n];
      if (turn(polygon[prev], polygon[left[k]], polygon[next], facing) <= straight) continue;
      if (n > 3 && straight_after_dropping(k)) continue;
      triangles.push_back({prev, left[k], next});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
      clipped = true;
      break;
    }
    if (!clipped) break;  // what is left has no area
  }
}

Polygon without_repeats(std::span<const Vector3D> polygon) {
  Polygon kept;
  kept.reserve(polygon.size());
  for (const Vector3D& corner : polygon)
    if (kept.empty() || !same_point(kept.back(), corner)) kept.push_back(corner);
  while (kept.size() > 1 && same_point(kept.back(), kept.front())) kept.pop_back();
  return kept;
}

Vector3D polygon_normal(std::span<const Vector3D> polygon) {
  Vector3D sum;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) sum += cross(polygon[i], polygon[(i + 1) % n]);
  return sum;
}

}  // namespace quarvel
