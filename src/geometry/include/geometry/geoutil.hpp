#pragma once
// Face corners, planes, the ordering of a convex face's corners and the
// triangulation wrapper.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.hpp"
#include "geometry/triangulate.hpp"
#include "geometry/vector3d.hpp"

namespace quarvel {

// One corner of a face record as a reader builds it: position, texture
// coordinate and the normal of the face. Plain values; the mesh keeps its
// corners in a MeshStore (geometry/mesh_store.hpp).
struct PolyPoint {
  Vector3D v;  // position
  Vector3D t;  // texture coordinate: [0] u, [1] v
  Vector3D n;  // normal
};

inline constexpr double EPSILON = 1e-10;

struct HessianPlane {
  HessianPlane(const Vector3D& normal_, double d_) : normal(normal_), d(d_) {}
  Vector3D normal;
  double d;
  std::pair<Vector3D, double> nd() const { return {normal, d}; }
};

Vector3D segments_cross(const Vector3D& a, const Vector3D& b, const Vector3D& c);
Vector3D plane_normal(const Vector3D& a, const Vector3D& b, const Vector3D& c);
std::pair<Vector3D, double> points_to_plane(const Vector3D& a, const Vector3D& b, const Vector3D& c);
double distance_to_point(const HessianPlane& plane, const Vector3D& x);
int point_relation(const HessianPlane& plane, const Vector3D& x);
std::optional<Vector3D> intersection_3planes(const HessianPlane& p1, const HessianPlane& p2,
                                             const HessianPlane& p3);
Vector3D geometric_center(const std::vector<Vector3D>& vs);
// Orders the positions of one convex face counter-clockwise as seen from the
// tip of normal. Reorders vs in place and returns the ordered list.
std::vector<Vector3D> sort_vertices(std::vector<Vector3D>& vs, const Vector3D& normal);
// The same, leaving the ordered list in vs.
void sort_vertices_in_place(std::vector<Vector3D>& vs, const Vector3D& normal);

// A polygon that cannot be cut into triangles. Text: the cause, "Vertices:"
// and the polygon's positions, on three lines.
class InvalidSolidException : public QuarvelError {
 public:
  InvalidSolidException(const std::string& cause, const std::vector<Vector3D>& vertices,
                        std::source_location where = std::source_location::current());
  const char* kind() const noexcept override { return "InvalidSolidException"; }
  const std::string& message() const noexcept { return message_; }
  const std::vector<Vector3D>& vertices() const noexcept { return vertices_; }

 private:
  std::string message_;
  std::vector<Vector3D> vertices_;
};

// The most corners a polygon may have. Cutting one costs up to the cube of
// its corner count; real faces have a few hundred corners at most.
inline constexpr std::size_t MAX_POLYGON_CORNERS = 4096;
// Every triangle of the polygon, or InvalidSolidException (also for a
// polygon of more than MAX_POLYGON_CORNERS corners).
std::vector<CornerTriple> triangulate_face(const std::vector<Vector3D>& polygon);
// The same into triangles, with outline as working room (see triangulate).
void triangulate_face(const std::vector<Vector3D>& polygon, std::vector<CornerTriple>& triangles,
                      std::vector<Vector3D>& outline);

}  // namespace quarvel
