#include "geometry/geoutil.hpp"

#include <cmath>
#include <stdexcept>
#include <tuple>

namespace quarvel {

Vector3D segments_cross(const Vector3D& a, const Vector3D& b, const Vector3D& c) {
  return cross(c - b, a - b);
}

Vector3D plane_normal(const Vector3D& a, const Vector3D& b, const Vector3D& c) {
  return normalized(segments_cross(a, b, c));
}

std::pair<Vector3D, double> points_to_plane(const Vector3D& a, const Vector3D& b, const Vector3D& c) {
  const Vector3D normal = normalized(cross(c - b, a - b));
  return {normal, dot(normal, a)};
}

double distance_to_point(const HessianPlane& plane, const Vector3D& x) {
  const Vector3D q = plane.normal * plane.d;
  return dot(plane.normal, x - q);
}

int point_relation(const HessianPlane& plane, const Vector3D& x) {
  const double dist = distance_to_point(plane, x);
  if (std::fabs(dist) < EPSILON) return 0;
  return dist > 0 ? 1 : -1;
}

std::optional<Vector3D> intersection_3planes(const HessianPlane& p1, const HessianPlane& p2,
                                             const HessianPlane& p3) {
  const auto [n1, d1] = p1.nd();
  const auto [n2, d2] = p2.nd();
  const auto [n3, d3] = p3.nd();
  const double den = dot(n1, cross(n2, n3));
  // Linearly dependent normals: two planes parallel, or all three along one line.
  if (std::fabs(den) < EPSILON) return std::nullopt;
  const Vector3D x = cross(n2, n3);
  const Vector3D y = cross(n3, n1);
  const Vector3D z = cross(n1, n2);
  // The grouping of the sums fixes the exact bits of each corner; corners
  // found from different plane triples are later matched by equality.
  Vector3D point;
  for (std::size_t i = 0; i < 3; ++i) point[i] = ((d1 * x[i] + d2 * y[i]) + d3 * z[i]) / den;
  return point;
}

Vector3D geometric_center(const std::vector<Vector3D>& vs) {
  Vector3D sum(0.0, 0.0, 0.0);
  for (const auto& v : vs) sum = sum + v;
  return sum / static_cast<double>(vs.size());
}

}  // namespace quarvel
