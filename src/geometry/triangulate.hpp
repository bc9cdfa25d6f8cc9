#pragma once
// Ear clipping of one planar polygon.

#include <array>
#include <vector>

#include "geometry/vector3d.hpp"

namespace quarvel {

using Triangle = std::array<Vector3D, 3>;

// The triangles into triangles (emptied first), in the order found; fails
// with "Triangulation failed" when no ear is left, and on an empty polygon.
// outline is working room: a caller that cuts many polygons keeps both, and
// nothing is allocated per polygon.
void triangulate(const std::vector<Vector3D>& polygon, std::vector<Triangle>& triangles,
                 std::vector<Vector3D>& outline);

}  // namespace quarvel
