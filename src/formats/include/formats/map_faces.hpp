#pragma once
// A MAP brush stores planes, not polygons: its faces are rebuilt by
// intersecting every three of its planes and keeping the points that lie
// inside the brush.

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "formats/brush_plane.hpp"
#include "formats/face_view.hpp"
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
  // Corners already in order (see BrushGeometry).
  struct Ordered {};
  Face(std::vector<Vector3D> ordered, TextureRecord texture_, const Vector3D& normal, Ordered);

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

// The corner of a face at position p with its Valve 220 texture coordinate
// and the plane's normal. ZeroDivisionError for a texture of no width or
// height, or a zero scale (checked by check_texture_divisors).
void check_texture_divisors(const TextureRecord& texture);
PolyPoint face_corner(const Vector3D& p, const TextureRecord& texture, const Vector3D& normal);

// What a brush's planes alone decide, worked out without its textures: every
// face's corners in order and, for faces that are not skipped for their tool
// texture, the triangles as corner numbers within the face. A face is one
// polygon as built; a stage between building and cutting may make it several
// (set_face_polygons) or none. A failure is kept, not raised, so that the
// brush can be built on any thread and its failure raised when the brush's
// turn comes:
// - order_failure, met while finding or ordering the corners: the faces
//   before `ordered` are complete, and building Face records raises it after
//   theirs;
// - triangle_failure, met while cutting face `triangle_failed` into
//   triangles: taking in the faces raises it there.
struct BrushGeometry {
  std::vector<Vector3D> corners;               // polygon after polygon, face after face
  std::vector<std::uint32_t> corner_ends;      // one past each ordered face's last corner
  std::vector<std::uint32_t> polygon_ends;     // one past each polygon's last corner
  std::vector<std::uint32_t> face_polygon_ends;  // one past each ordered face's last polygon
  std::vector<std::array<std::uint32_t, 3>> triangles;  // face after face
  std::vector<std::uint32_t> triangle_ends;    // one past each face's last triangle
  std::size_t ordered = 0;
  std::exception_ptr order_failure;
  std::size_t triangle_failed = 0;
  std::exception_ptr triangle_failure;

  // Empties the geometry, keeping the room of its arrays.
  void clear();
  // Room for the geometry of a usual brush of so many planes, made before
  // the brush is built: the thread that builds it then allocates nothing.
  void reserve_for(std::size_t planes);

  std::size_t corner_begin(std::size_t face) const { return face == 0 ? 0 : corner_ends[face - 1]; }
  std::size_t polygon_begin(std::size_t face) const {
    return face == 0 ? 0 : face_polygon_ends[face - 1];
  }
  std::size_t polygon_corner_begin(std::size_t polygon) const {
    return polygon == 0 ? 0 : polygon_ends[polygon - 1];
  }
  std::size_t triangle_begin(std::size_t face) const {
    return face == 0 ? 0 : triangle_ends[face - 1];
  }
};

// Replaces the polygons of an ordered face (before cutting: the triangles are
// emptied); each polygon's corners in order, as seen from the tip of the
// plane's normal. No polygon leaves the face out of the mesh.
void set_face_polygons(BrushGeometry& geometry, std::size_t face,
                       const std::vector<std::vector<Vector3D>>& polygons);

// Working buffers of brush rebuilding, kept from brush to brush by the one
// thread that owns them. (Owned, not thread_local: thread-local objects of
// threads made with CreateThread hang the exit of a MinGW program under Wine.)
class RebuildBuffers {
 public:
  RebuildBuffers();
  ~RebuildBuffers();
  RebuildBuffers(const RebuildBuffers&) = delete;
  RebuildBuffers& operator=(const RebuildBuffers&) = delete;
  struct Work;
  Work& work() { return *work_; }

 private:
  std::unique_ptr<Work> work_;
};

// Finds and orders the corners of the brush of these planes into geometry
// (its buffers reused; the triangles emptied).
void order_brush_corners(const std::vector<Plane>& planes, BrushGeometry& geometry,
                         RebuildBuffers& buffers);
// Cuts every polygon of every ordered face into triangles, but for faces
// whose plane has a tool texture (skip(texture) true), until the first face
// that fails.
void cut_brush_faces(const std::vector<Plane>& planes, bool (*skip)(const TextureRecord&),
                     BrushGeometry& geometry, RebuildBuffers& buffers);

// The Face records of geometry built from these planes (now with their
// texture sizes; a face of several polygons holds their corners one polygon
// after another), raising the order failure after the faces it lets be
// built.
std::vector<Face> faces_of(const std::vector<Plane>& planes, const BrushGeometry& geometry);

// True when p lies in front of some plane (planes tested in order).
bool is_vertex_outside(const Vector3D& p, const std::vector<Plane>& planes);

// One face per plane, in plane order. A plane that gets fewer than three
// corners (it touches the brush in an edge or not at all) fails with "uh oh";
// a brush beyond the limits above fails with a text naming the limit.
std::vector<Face> faces_from_planes(const std::vector<Plane>& planes);

}  // namespace quarvel::map
