#pragma once
// Convex polygons in one plane as the hidden-face removal cuts and joins
// them: split by a plane, corners of neighbours put into edges they lie on,
// neighbours that share an edge joined where the union stays convex, and a
// cut into triangles that never makes one of no area.

#include <cstddef>
#include <span>
#include <vector>

#include "geometry/vector3d.hpp"

namespace quarvel {

using Polygon = std::vector<Vector3D>;

// Distances below this count as lying on a plane or on an edge: corners
// rebuilt from planes carry rounding errors far smaller, and no level
// places brushes so close on purpose.
inline constexpr double kOnPlane = 1e-5;

// Where a polygon lies against a plane (normal, d: the plane normal . x = d).
enum class PlaneSide { front, back, on, both };
PlaneSide plane_side(const Polygon& polygon, const Vector3D& normal, double d);

// The parts of polygon in front of and behind the plane, each in the
// polygon's winding; corners on the plane go to both. Call only for
// PlaneSide::both.
void split_polygon(const Polygon& polygon, const Vector3D& normal, double d, Polygon& front,
                   Polygon& back);

// The corners of every other polygon that lie inside an edge of a polygon
// are put into that edge, so that neighbours share whole edges.
void share_edge_corners(std::vector<Polygon>& polygons);

// Joins polygons that share an edge while the union stays convex (winding:
// the direction from which the polygons run counter-clockwise, of any
// length), until no two can be joined. Corners left in the middle of a
// straight run by a join are dropped.
void join_convex(std::vector<Polygon>& polygons, const Vector3D& winding);

// A triangle of triangulate_convex: indices into the polygon.
struct CornerTriangle {
  std::size_t a, b, c;
};
// Cuts a convex polygon, which may hold corners in the middle of straight
// runs, into triangles of the polygon's winding (as for join_convex), none
// of them a sliver: every tip stands off the line through its neighbours.
// A polygon of no area gives none. Corners nearer than straight to the
// line through their neighbours count as lying on it.
void triangulate_convex(const Polygon& polygon, const Vector3D& winding,
                        std::vector<CornerTriangle>& triangles, double straight = kOnPlane);

// The polygon without corners that repeat the one before them.
Polygon without_repeats(std::span<const Vector3D> polygon);

// Newell's normal of a polygon (not normalised): points to where the
// polygon's winding is counter-clockwise.
Vector3D polygon_normal(std::span<const Vector3D> polygon);

}  // namespace quarvel
