#pragma once
// Ear clipping of one planar polygon.

#include <array>
#include <cstddef>
#include <vector>

#include "geometry/vector3d.hpp"

namespace quarvel {

using Triangle = std::array<Vector3D, 3>;
// A triangle of a polygon: the numbers of its three corners in the polygon.
// A polygon that holds a position twice always answers with the earlier
// corner.
using CornerTriple = std::array<std::size_t, 3>;

// The triangles into triangles (emptied first), in the order found; fails
// with "Triangulation failed" when no ear is left, and on an empty polygon.
// outline is working room: a caller that cuts many polygons keeps both, and
// nothing is allocated per polygon.
void triangulate(const std::vector<Vector3D>& polygon, std::vector<CornerTriple>& triangles,
                 std::vector<Vector3D>& outline);

// The positions of the corners of each triangle.
std::vector<Triangle> triangle_positions(const std::vector<Vector3D>& polygon,
                                         const std::vector<CornerTriple>& triangles);

}  // namespace quarvel
