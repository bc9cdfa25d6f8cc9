#pragma once
// The visible region of a cut face, cut again into few convex pieces: the
// region's outline (one outer loop and any holes, or several such) keeps
// only the corners where it turns and the face's own corners, and the new
// pieces meet each other corner to corner. The convex pieces a cut leaves
// tile the region but carry every corner that a cut line made where it ran
// on to the face's edges; the region's pieces carry none of those, so no
// neighbour of the face has to take them into its edges.

#include <span>
#include <vector>

#include "geometry/convex_polygon.hpp"
#include "geometry/vector3d.hpp"

namespace quarvel {

// pieces: convex, of the face's plane and winding (winding as for
// join_convex), tiling the visible region (a corner of one inside another's
// edge is taken as a corner of that edge). When the region's outline closes
// cleanly and
// its cut into triangles covers it exactly, pieces become the region's
// convex pieces (no corner repeated) and the answer is true; otherwise
// pieces are left as they were.
bool region_pieces(std::span<const Vector3D> face, const Vector3D& winding,
                   std::vector<Polygon>& pieces);

}  // namespace quarvel
