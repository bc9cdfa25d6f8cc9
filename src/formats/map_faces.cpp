#include "formats/map_faces.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"

namespace quarvel::map {

Face::Face(std::vector<Vector3D> positions, TextureRecord texture_, const Vector3D& normal)
    : texture(std::move(texture_)) {
  vertices = sort_vertices(positions, normal);

  const double w = texture.width;
  const double h = texture.height;
  const double sx = texture.scalex;
  const double sy = texture.scaley;
  if (w == 0.0 || sx == 0.0 || h == 0.0 || sy == 0.0)
    throw ZeroDivisionError("float division by zero");

  // Every corner holds the plane's one normal: smoothing tells corners of
  // one face apart from corners that merely have an equal normal.
  const NormalRef shared_normal = make_normal(normal);
  polypoints.reserve(vertices.size());
  for (const Vector3D& p : vertices) {
    const double u = ((dot(p, texture.rightaxis) / w / sx) + (texture.shiftx / w));
    const double v = ((dot(p, texture.downaxis) / h / sy) + (texture.shifty / h));
    polypoints.push_back(std::make_shared<PolyPoint>(p, Vector3D(u, -v, 0.0), shared_normal));
  }
}

bool is_vertex_outside(const Vector3D& p, const std::vector<Plane>& planes) {
  for (const Plane& plane : planes)
    if (point_relation(plane, p) == 1) return true;
  return false;
}

namespace {

// The first corner already kept for the brush that lies within the weld
// tolerance of p, or p itself (then kept). Exact repeats find their twin.
Vector3D weld(const Vector3D& p, std::vector<Vector3D>& kept) {
  for (const Vector3D& c : kept) {
    if (std::fabs(c.x() - p.x()) <= WELD_TOLERANCE && std::fabs(c.y() - p.y()) <= WELD_TOLERANCE &&
        std::fabs(c.z() - p.z()) <= WELD_TOLERANCE)
      return c;
  }
  kept.push_back(p);
  return p;
}

}  // namespace

std::vector<Face> faces_from_planes(const std::vector<Plane>& planes) {
  const std::size_t n = planes.size();
  std::vector<std::vector<Vector3D>> collectors(n);
  std::vector<Vector3D> kept;

  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      for (std::size_t k = j + 1; k < n; ++k) {
        const std::optional<Vector3D> p = intersection_3planes(planes[i], planes[j], planes[k]);
        if (!p || is_vertex_outside(*p, planes)) continue;
        const Vector3D corner = weld(*p, kept);
        collectors[i].push_back(corner);
        collectors[j].push_back(corner);
        collectors[k].push_back(corner);
      }
    }
  }

  for (const auto& positions : collectors)
    if (positions.size() < 3) throw QuarvelError("uh oh");

  std::vector<Face> faces;
  faces.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    faces.emplace_back(std::move(collectors[i]), planes[i].texture, planes[i].normal);
  return faces;
}

}  // namespace quarvel::map
