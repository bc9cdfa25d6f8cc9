/*
 * Finds the run of triangles that forms one fan and rebuilds its outline, refusing shapes that
 * cannot be handled as one polygon. The range from fan_end goes to fan_polygon, which lists the
 * corners, sums the triangle normals and hands both to the convexity and mapping tests. Those
 * tests rely on at least three corners and a finite, non-zero normal.
 */
#include "app/fit/face_polygon.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace quarvel {

namespace {

using Vec = std::array<double, 3>;

// Compares exactly, without tolerance, and leaves the corner normals out.
bool same_corner(const FitCorner& a, const FitCorner& b) {
  return a.position == b.position && a.u == b.u && a.v == b.v;
}

Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(const Vec& a) { return std::sqrt(dot(a, a)); }

// Every turn around the outline goes the same way as the whole (straight
// runs allowed, up to rounding).
bool convex(const std::vector<FitCorner>& p, const Vec& normal) {
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec e1 = minus(p[(i + 1) % n].position, p[i].position);
    const Vec e2 = minus(p[(i + 2) % n].position, p[(i + 1) % n].position);
    const double turn = dot(cross(e1, e2), normal);
    // The tolerance grows with both edges and the normal, so the polygon's size does not sway the
    // result.
    if (turn < -1e-9 * length(e1) * length(e2) * length(normal)) return false;
  }
  return true;
}

// u and v of every corner follow from the first triangle's mapping.
bool one_mapping(const std::vector<FitCorner>& p, const Vec& normal) {
  const Vec e1 = minus(p[1].position, p[0].position);
  const Vec e2 = minus(p[2].position, p[0].position);
  // Solve in the plane of the two axes the normal leans on least.
  int drop = 0;
  for (int i = 1; i < 3; ++i)
    if (std::abs(normal[i]) > std::abs(normal[drop])) drop = i;
  const int x = (drop + 1) % 3;
  const int y = (drop + 2) % 3;
  const double det = e1[x] * e2[y] - e1[y] * e2[x];
  // A zero determinant means the first three corners lie on one line and fix no mapping.
  if (!(std::abs(det) > 0.0) || !std::isfinite(det)) return false;
  for (std::size_t k = 3; k < p.size(); ++k) {
    const Vec d = minus(p[k].position, p[0].position);
    const double a = (d[x] * e2[y] - d[y] * e2[x]) / det;
    const double b = (e1[x] * d[y] - e1[y] * d[x]) / det;
    // For the unit square (0,0), (1,0), (1,1), (0,1) the fourth corner has a = -1 and b = 1, so
    // its u must be u0 - u1 + u2.
    const double u = p[0].u + a * (p[1].u - p[0].u) + b * (p[2].u - p[0].u);
    const double v = p[0].v + a * (p[1].v - p[0].v) + b * (p[2].v - p[0].v);
    const double scale = std::max({1.0, std::abs(p[k].u), std::abs(p[k].v), std::abs(a),
                                   std::abs(b)});
    // The negated form makes NaN count as a mismatch.
    if (!(std::abs(u - p[k].u) <= 1e-7 * scale && std::abs(v - p[k].v) <= 1e-7 * scale))
      return false;
  }
  return true;
}

}  // namespace

std::size_t fan_end(const FitMesh& mesh, std::size_t first) {
  std::size_t end = first + 1;
  while (end < mesh.triangle_count() && mesh.face_of[end] == mesh.face_of[first] &&
         mesh.texture_of[end] == mesh.texture_of[first] &&
         same_corner(mesh.triangle(end)[0], mesh.triangle(first)[0]) &&
         same_corner(mesh.triangle(end)[1], mesh.triangle(end - 1)[2]))
    ++end;
  return end;
}

bool fan_polygon(const FitMesh& mesh, std::size_t first, std::size_t end,
                 std::vector<FitCorner>& corners) {
  corners.clear();
  corners.push_back(mesh.triangle(first)[0]);
  corners.push_back(mesh.triangle(first)[1]);
  // Each triangle adds its last corner: A,B,C and A,C,D give A,B,C,D.
  for (std::size_t t = first; t < end; ++t) corners.push_back(mesh.triangle(t)[2]);
  Vec normal{0, 0, 0};
  for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
    const Vec n = cross(minus(corners[k].position, corners[0].position),
                        minus(corners[k + 1].position, corners[0].position));
    for (int i = 0; i < 3; ++i) normal[i] += n[i];
  }
  // With a zero normal every turn would be zero and convex would accept any outline.
  if (!(length(normal) > 0.0) || !std::isfinite(length(normal))) return false;
  return convex(corners, normal) && one_mapping(corners, normal);
}

}  // namespace quarvel
