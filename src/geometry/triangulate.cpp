#include "geometry/triangulate.hpp"

#include <stdexcept>

#include "platform/errors.hpp"

namespace quarvel {

namespace {

constexpr double EAR_THRESHOLD = 1e-06;

// Summed over the closed outline; twice the area, pointing away from a viewer
// who sees the polygon counter-clockwise. Not normalised.
Vector3D polygon_normal(const std::vector<Vector3D>& w) {
  Vector3D normal(0.0, 0.0, 0.0);
  const std::size_t n = w.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Vector3D& a = w[k];
    const Vector3D& b = w[(k + 1) % n];
    const Vector3D m = b - a;
    const Vector3D p = b + a;
    normal[0] += m.y() * p.z();
    normal[1] += m.z() * p.x();
    normal[2] += m.x() * p.y();
  }
  return normal;
}

// A point on an edge or a corner counts as inside, and so does every point on
// the line through b and c (u is then zero): a repeated corner blocks an ear.
bool inside_triangle(const Vector3D& q, const Vector3D& a, const Vector3D& b, const Vector3D& c) {
  const Vector3D ap = a - q;
  const Vector3D bp = b - q;
  const Vector3D cp = c - q;
  const Vector3D u = cross(bp, cp);
  const Vector3D v = cross(cp, ap);
  const Vector3D w = cross(ap, bp);
  return !(dot(u, v) < 0 || dot(u, w) < 0);
}

bool any_inside(const std::vector<Vector3D>& w, std::size_t lo, std::size_t hi, const Vector3D& a,
                const Vector3D& b, const Vector3D& c) {
  for (std::size_t k = lo; k < hi; ++k)
    if (inside_triangle(w[k], a, b, c)) return true;
  return false;
}

// Tests the positions outside the window i, i+1, i+2 (modulo the size).
bool window_blocked(const std::vector<Vector3D>& w, std::size_t i, const Vector3D& a,
                    const Vector3D& b, const Vector3D& c) {
  const std::size_t size = w.size();
  if (i + 3 > size) return any_inside(w, i + 3 - size, i, a, b, c);
  return any_inside(w, 0, i, a, b, c) || any_inside(w, i + 3, size, a, b, c);
}

// The number of the first corner of the polygon at position p.
std::size_t first_corner_at(const std::vector<Vector3D>& polygon, const Vector3D& p) {
  std::size_t found = 0;
  while (found < polygon.size() && !(polygon[found] == p)) ++found;
  if (found == polygon.size())
    throw std::logic_error("A triangle corner is not one of the polygon's corners");
  return found;
}

}  // namespace

std::vector<Triangle> triangle_positions(const std::vector<Vector3D>& polygon,
                                         const std::vector<CornerTriple>& triangles) {
  std::vector<Triangle> out;
  out.reserve(triangles.size());
  for (const CornerTriple& t : triangles) out.push_back({polygon[t[0]], polygon[t[1]], polygon[t[2]]});
  return out;
}

void triangulate(const std::vector<Vector3D>& polygon, std::vector<CornerTriple>& triangles,
                 std::vector<Vector3D>& outline) {
  triangles.clear();
  if (polygon.empty()) throw QuarvelError("Triangulation failed: the polygon has no vertices");

  std::vector<Vector3D>& w = outline;  // the caller's list is never touched
  w.assign(polygon.begin(), polygon.end());
  const Vector3D normal = polygon_normal(w);

  if (w.size() > 2) triangles.reserve(w.size() - 2);
  std::size_t i = 0;
  while (w.size() > 2) {
    const std::size_t size = w.size();
    if (i >= size) throw QuarvelError("Triangulation failed");
    const std::size_t middle = (i + 1) % size;
    const Vector3D a = w[i];
    const Vector3D b = w[middle];
    const Vector3D c = w[(i + 2) % size];
    if (a == b || b == c) {
      w.erase(w.begin() + static_cast<std::ptrdiff_t>(middle));
      continue;
    }
    // Positive exactly where the outline turns the same way as overall.
    const double d = dot(normal, cross(c - b, b - a));
    if (d > EAR_THRESHOLD && !window_blocked(w, i, a, b, c)) {
      w.erase(w.begin() + static_cast<std::ptrdiff_t>(middle));
      triangles.push_back(
          {first_corner_at(polygon, a), first_corner_at(polygon, b), first_corner_at(polygon, c)});
      i = 0;
    } else {
      ++i;
    }
  }
}

}  // namespace quarvel
