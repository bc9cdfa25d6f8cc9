#include "geometry/geoutil.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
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

// The direction from the centre to each position of a face being ordered,
// worked out when the walk asks for it. Plain: worked out each time.
struct FreshDirections {
  const std::vector<Vector3D>& vs;
  const Vector3D& c;
  Vector3D operator()(std::size_t k) { return normalized(vs[k] - c); }
  void swap(std::size_t, std::size_t) {}
};

// Kept: each worked out once, when first asked for (so a position at the
// centre fails where it would if worked out each time), and moved along with
// its position. For faces of up to kCorners positions, most of them.
struct KeptDirections {
  static constexpr std::size_t kCorners = 16;
  const std::vector<Vector3D>& vs;
  const Vector3D& c;
  std::array<Vector3D, kCorners> directions{};
  std::uint32_t known = 0;  // bit k: directions[k] worked out

  Vector3D operator()(std::size_t k) {
    if ((known >> k & 1) == 0) {
      directions[k] = normalized(vs[k] - c);
      known |= std::uint32_t{1} << k;
    }
    return directions[k];
  }
  void swap(std::size_t a, std::size_t b) {
    std::swap(directions[a], directions[b]);
    if ((known >> a & 1) != (known >> b & 1))
      known ^= (std::uint32_t{1} << a) | (std::uint32_t{1} << b);
  }
};

// Walk clockwise about c as seen from the tip of normal: from each position
// take the nearest one by angle among those in the half turn ahead of it.
template <class Directions>
void walk(std::vector<Vector3D>& vs, const Vector3D& c, const Vector3D& normal,
          Directions& direction) {
  const std::size_t n = vs.size();
  for (std::size_t i = 0; i + 2 < n; ++i) {
    const Vector3D a = direction(i);
    // Plane through vs[i], c and c + normal, built the way a brush plane is
    // (points reversed), so points ahead of vs[i] lie in front of it.
    const auto [pn, pd] = points_to_plane(c + normal, c, vs[i]);
    const HessianPlane p(pn, pd);
    double best = -1.0;
    std::size_t chosen = n - 1;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (point_relation(p, vs[j]) == -1) continue;
      const double cosine = dot(a, direction(j));
      if (cosine > best) {
        best = cosine;
        chosen = j;
      }
    }
    std::swap(vs[i + 1], vs[chosen]);
    direction.swap(i + 1, chosen);
  }
}

// Walks vs into order about its centre; true when the walk went the wrong
// way round and the list must be read backwards.
bool walk_about_centre(std::vector<Vector3D>& vs, const Vector3D& normal) {
  const Vector3D c = geometric_center(vs);
  const std::size_t n = vs.size();
  if (n < 3) throw std::logic_error("A face needs at least three positions to be ordered");
  if (n <= KeptDirections::kCorners) {
    KeptDirections directions{vs, c};
    walk(vs, c, normal, directions);
  } else {
    FreshDirections directions{vs, c};
    walk(vs, c, normal, directions);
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
