#pragma once
// Ear clipping of one planar polygon.

#include <array>
#include <vector>

#include "geometry/vector3d.hpp"

namespace quarvel {

using Triangle = std::array<Vector3D, 3>;

// Triangles in the order found; fails with "Triangulation failed" when no ear
// is left, and on an empty polygon.
std::vector<Triangle> triangulate(const std::vector<Vector3D>& polygon);

}  // namespace quarvel
