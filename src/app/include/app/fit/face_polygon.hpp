#pragma once
// Putting the triangles of one face back together. The readers cut each
// convex polygon of a level into a fan from its first corner and write the
// fan's triangles one after another, so a run of triangles of one face
// where each starts at the same corner and continues from the previous
// one's last edge is the fan of one polygon.

#include <cstddef>
#include <vector>

#include "app/fit/fit_mesh.hpp"

namespace quarvel {

// The end of the fan that starts at triangle first: the triangles after it
// of the same face and texture that share its first corner and continue
// from the previous triangle's last corner.
std::size_t fan_end(const FitMesh& mesh, std::size_t first);

// The polygon of the fan [first, end) in order around it, into corners.
// False when it is not safe to cut as one polygon: not convex, or its
// triangles do not share one texture mapping (the corners' u and v are not
// one affine function of position).
bool fan_polygon(const FitMesh& mesh, std::size_t first, std::size_t end,
                 std::vector<FitCorner>& corners);

}  // namespace quarvel
