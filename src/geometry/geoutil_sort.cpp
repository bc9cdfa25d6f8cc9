#include "geometry/geoutil.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quarvel {

namespace {

// The first three positions of the ordered list that differ exactly from one
// another. A corner where more than three planes meet is found once per plane
// triple, so a face may start with the same position several times (a
// pyramid's apex appears three times in each side face); the orientation is
// judged on distinct positions so such faces keep their winding.
std::array<const Vector3D*, 3> first_three_distinct(const std::vector<Vector3D>& vs) {
  std::array<const Vector3D*, 3> picked{};
  std::size_t count = 0;
  for (const auto& v : vs) {
    bool seen = false;
    for (std::size_t k = 0; k < count; ++k) seen = seen || *picked[k] == v;
    if (seen) continue;
    picked[count++] = &v;
    if (count == 3) return picked;
  }
  // Any three positions drawn from fewer than three distinct ones have a zero
  // cross product, whose normalisation is a division by zero.
  throw ZeroDivisionError("float division by zero");
}

// Walks vs into order about its centre; true when the walk went the wrong
// way round and the list must be read backwards.
bool walk_about_centre(std::vector<Vector3D>& vs, const Vector3D& normal) {
  const Vector3D c = geometric_center(vs);
  const std::size_t n = vs.size();
  if (n < 3) throw std::logic_error("A face needs at least three positions to be ordered");

  // Walk clockwise about c as seen from the tip of normal: from each position
  // take the nearest one by angle among those in the half turn ahead of it.
  for (std::size_t i = 0; i + 2 < n; ++i) {
    const Vector3D a = normalized(vs[i] - c);
    // Plane through vs[i], c and c + normal, built the way a brush plane is
    // (points reversed), so points ahead of vs[i] lie in front of it.
    const auto [pn, pd] = points_to_plane(c + normal, c, vs[i]);
    const HessianPlane p(pn, pd);
    double best = -1.0;
    std::size_t chosen = n - 1;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (point_relation(p, vs[j]) == -1) continue;
      const double cosine = dot(a, normalized(vs[j] - c));
      if (cosine > best) {
        best = cosine;
        chosen = j;
      }
    }
    std::swap(vs[i + 1], vs[chosen]);
  }

  const auto three = first_three_distinct(vs);
  const Vector3D s = plane_normal(*three[0], *three[1], *three[2]);
  return dot(normal, s) < 0;
}

}  // namespace

std::vector<Vector3D> sort_vertices(std::vector<Vector3D>& vs, const Vector3D& normal) {
  if (walk_about_centre(vs, normal)) return {vs.rbegin(), vs.rend()};
  return vs;
}

void sort_vertices_in_place(std::vector<Vector3D>& vs, const Vector3D& normal) {
  if (walk_about_centre(vs, normal)) std::reverse(vs.begin(), vs.end());
}

}  // namespace quarvel
