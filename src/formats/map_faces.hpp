#pragma once
// A MAP brush stores planes, not polygons: its faces are rebuilt by
// intersecting every three of its planes and keeping the points that lie
// inside the brush.

#include <vector>

#include "formats/brush_plane.hpp"
#include "formats/reader.hpp"
#include "geometry/geoutil.hpp"

namespace quarvel::map {

// Intersection points of one brush closer than this in every coordinate are
// one corner. A corner shared by four or more planes is computed once per
// triple of them, and the results can differ in their last bits; left apart,
// such near-twins make slivers that neither the corner ordering nor the
// triangulation can handle.
inline constexpr double WELD_TOLERANCE = 1e-6;

// One face of a brush: corners counter-clockwise as seen from the tip of the
// plane's normal, each with its Valve 220 texture coordinate.
struct Face {
  Face(std::vector<Vector3D> positions, TextureRecord texture_, const Vector3D& normal);
  // Same, reordering the caller's list in place instead of a copy of it.
  struct Reorder {};
  Face(std::vector<Vector3D>& positions, TextureRecord texture_, const Vector3D& normal, Reorder);

  std::vector<Vector3D> vertices;
  TextureRecord texture;
  std::vector<PolyPoint> polypoints;  // one per vertex; all hold the one plane normal

  FaceView view() const { return FaceView{vertices, polypoints, texture, true}; }
};

// Limits of the face rebuilding, above any real brush (the largest known has
// 362 planes, a face of 360 corners and 2160 corner findings in all). Every
// triple of planes is tried against every plane: a round brush of 512 planes
// takes a second, one of 1024 a quarter of a minute. A corner where k planes
// meet is found once per triple of them, so a cone of many sides piles up
// copies of its apex, and ordering a face costs the square of what it gathered:
// a cone of 64 sides (1953 copies in every side face) takes a second.
inline constexpr std::size_t MAX_BRUSH_PLANES = 512;
inline constexpr std::size_t MAX_FACE_CORNERS = 2048;    // gathered by one face, copies included
inline constexpr std::size_t MAX_BRUSH_CORNERS = 131072;  // gathered by all faces of a brush

// True when p lies in front of some plane (planes tested in order).
bool is_vertex_outside(const Vector3D& p, const std::vector<Plane>& planes);

// One face per plane, in plane order. A plane that gets fewer than three
// corners (it touches the brush in an edge or not at all) fails with "uh oh";
// a brush beyond the limits above fails with a text naming the limit.
std::vector<Face> faces_from_planes(const std::vector<Plane>& planes);

}  // namespace quarvel::map
