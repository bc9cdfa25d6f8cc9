#pragma once
// Ear clipping of one planar polygon.

#include <vector>

#include "geoutil.hpp"

namespace quarvel {

// Triangles in the order found; fails with "Triangulation failed" when no ear
// is left, and on an empty polygon.
std::vector<Triangle> triangulate(const std::vector<Vector3D>& polygon);

}  // namespace quarvel
