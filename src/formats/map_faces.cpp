#include "formats/map_faces.hpp"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "geometry/triangulate.hpp"
#include "platform/errors.hpp"

namespace quarvel::map {

Face::Face(std::vector<Vector3D> positions, TextureRecord texture_, const Vector3D& normal)
    : Face(positions, std::move(texture_), normal, Reorder{}) {}

Face::Face(std::vector<Vector3D>& positions, TextureRecord texture_, const Vector3D& normal, Reorder)
    : Face(sort_vertices(positions, normal), std::move(texture_), normal, Ordered{}) {}

Face::Face(std::vector<Vector3D> ordered, TextureRecord texture_, const Vector3D& normal, Ordered)
    : vertices(std::move(ordered)), texture(std::move(texture_)) {
  check_texture_divisors(texture);
  // Every corner holds the plane's one normal: the mesh gets one normal
  // record for the face (view), and smoothing tells corners of one face apart
  // from corners that merely have an equal normal.
  polypoints.reserve(vertices.size());
  for (const Vector3D& p : vertices) polypoints.push_back(face_corner(p, texture, normal));
}

void check_texture_divisors(const TextureRecord& texture) {
  if (texture.width == 0 || texture.scalex == 0.0 || texture.height == 0 || texture.scaley == 0.0)
    throw ZeroDivisionError("float division by zero");
}

PolyPoint face_corner(const Vector3D& p, const TextureRecord& texture, const Vector3D& normal) {
  const double w = texture.width;
  const double h = texture.height;
  const double sx = texture.scalex;
  const double sy = texture.scaley;
  const double u = ((dot(p, texture.rightaxis) / w / sx) + (texture.shiftx / w));
  const double v = ((dot(p, texture.downaxis) / h / sy) + (texture.shifty / h));
  return PolyPoint{p, Vector3D(u, -v, 0.0), normal};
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

// A brush's planes prepared for trying every triple: the cross product of
// every ordered pair of normals and each plane's foot point normal * d, so
// that the triple loop does no repeated work. Every value is computed exactly
// as intersection_3planes and point_relation compute it, so the corners come
// out bit for bit the same. The buffers are kept from brush to brush.
class PlaneTriples {
 public:
  void prepare(const std::vector<Plane>& planes) {
    planes_ = &planes;
    n_ = planes.size();
    last_rejecting_ = 0;
    crosses_.resize(n_ * n_);
    feet_.clear();
    for (std::size_t a = 0; a < n_; ++a) {
      feet_.push_back(planes[a].normal * planes[a].d);
      for (std::size_t b = 0; b < n_; ++b)
        if (a != b) crosses_[a * n_ + b] = cross(planes[a].normal, planes[b].normal);
    }
  }

  // intersection_3planes (plane i, plane j, plane k).
  std::optional<Vector3D> intersection(std::size_t i, std::size_t j, std::size_t k) const {
    const std::vector<Plane>& planes = *planes_;
    const Vector3D& x = crosses_[j * n_ + k];
    const double den = dot(planes[i].normal, x);
    if (std::fabs(den) < EPSILON) return std::nullopt;
    const Vector3D& y = crosses_[k * n_ + i];
    const Vector3D& z = crosses_[i * n_ + j];
    const double d1 = planes[i].d;
    const double d2 = planes[j].d;
    const double d3 = planes[k].d;
    return Vector3D(((d1 * x[0] + d2 * y[0]) + d3 * z[0]) / den,
                    ((d1 * x[1] + d2 * y[1]) + d3 * z[1]) / den,
                    ((d1 * x[2] + d2 * y[2]) + d3 * z[2]) / den);
  }

  // is_vertex_outside (p, planes). Whether some plane has p in front does
  // not depend on the order the planes are tried in, so the plane that
  // rejected the previous point is tried first: neighbouring triples tend to
  // be rejected by the same plane.
  bool outside(const Vector3D& p) {
    if (in_front(last_rejecting_, p)) return true;
    for (std::size_t m = 0; m < n_; ++m) {
      if (m != last_rejecting_ && in_front(m, p)) {
        last_rejecting_ = m;
        return true;
      }
    }
    return false;
  }

 private:
  // point_relation (plane m, p) == +1.
  bool in_front(std::size_t m, const Vector3D& p) const {
    const double dist = dot((*planes_)[m].normal, p - feet_[m]);
    return !(std::fabs(dist) < EPSILON) && dist > 0;
  }

  const std::vector<Plane>* planes_ = nullptr;
  std::size_t n_ = 0;
  std::vector<Vector3D> crosses_;  // [a * n + b] = normal a x normal b
  std::vector<Vector3D> feet_;
  std::size_t last_rejecting_ = 0;
};

}  // namespace

// Buffers of one brush's reconstruction, reused for the next brush.
struct RebuildBuffers::Work {
  PlaneTriples triples;
  std::vector<std::vector<Vector3D>> collectors;
  std::vector<Vector3D> kept;
  std::vector<Vector3D> polygon;
  std::vector<CornerTriple> triangles;
  std::vector<Vector3D> outline;
};

RebuildBuffers::RebuildBuffers() : work_(std::make_unique<Work>()) {}
RebuildBuffers::~RebuildBuffers() = default;

void BrushGeometry::clear() {
  corners.clear();
  corner_ends.clear();
  polygon_ends.clear();
  face_polygon_ends.clear();
  triangles.clear();
  triangle_ends.clear();
  ordered = 0;
  order_failure = nullptr;
  triangle_failed = 0;
  triangle_failure = nullptr;
}

// A convex brush of n planes has at most 3n - 6 edges, so its faces' corners
// and triangles number at most 6n each.
void BrushGeometry::reserve_for(std::size_t planes) {
  const std::size_t most = 6 * planes;
  corners.reserve(most);
  corner_ends.reserve(planes);
  polygon_ends.reserve(planes);
  face_polygon_ends.reserve(planes);
  triangles.reserve(most);
  triangle_ends.reserve(planes);
}

void order_brush_corners(const std::vector<Plane>& planes, BrushGeometry& geometry,
                         RebuildBuffers& buffers) {
  geometry.clear();
  try {
    const std::size_t n = planes.size();
    if (n == 0) return;
    if (n > MAX_BRUSH_PLANES)
      throw QuarvelError("Brush has " + std::to_string(n) + " planes, more than the " +
                         std::to_string(MAX_BRUSH_PLANES) + " a brush may have");
    RebuildBuffers::Work& work = buffers.work();
    work.triples.prepare(planes);
    if (work.collectors.size() < n) work.collectors.resize(n);
    for (std::size_t i = 0; i < n; ++i) work.collectors[i].clear();
    work.kept.clear();

    std::size_t gathered = 0;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        for (std::size_t k = j + 1; k < n; ++k) {
          const std::optional<Vector3D> p = work.triples.intersection(i, j, k);
          if (!p || work.triples.outside(*p)) continue;
          const Vector3D corner = weld(*p, work.kept);
          for (const std::size_t face : {i, j, k}) {
            std::vector<Vector3D>& collector = work.collectors[face];
            if (collector.size() == MAX_FACE_CORNERS)
              throw QuarvelError("Face " + std::to_string(face + 1) +
                                 " of the brush gathers more than the " +
                                 std::to_string(MAX_FACE_CORNERS) +
                                 " corners a face may have (a corner where many planes meet "
                                 "counts once for every three of them)");
            collector.push_back(corner);
          }
          gathered += 3;
          if (gathered > MAX_BRUSH_CORNERS)
            throw QuarvelError("The faces of the brush gather more than the " +
                               std::to_string(MAX_BRUSH_CORNERS) +
                               " corners a brush may have (a corner where many planes meet "
                               "counts once for every three of them)");
        }
      }
    }

    for (std::size_t i = 0; i < n; ++i)
      if (work.collectors[i].size() < 3) throw QuarvelError("uh oh");

    // Room for every face at once: a brush's arrays are made once each.
    geometry.corners.reserve(gathered);
    geometry.corner_ends.reserve(n);
    geometry.polygon_ends.reserve(n);
    geometry.face_polygon_ends.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      std::vector<Vector3D>& ordered = work.collectors[i];
      sort_vertices_in_place(ordered, planes[i].normal);
      geometry.corners.insert(geometry.corners.end(), ordered.begin(), ordered.end());
      const auto end = static_cast<std::uint32_t>(geometry.corners.size());
      geometry.corner_ends.push_back(end);
      geometry.polygon_ends.push_back(end);
      geometry.face_polygon_ends.push_back(static_cast<std::uint32_t>(i + 1));
      geometry.ordered = i + 1;
    }
  } catch (...) {
    geometry.order_failure = std::current_exception();
  }
}

void set_face_polygons(BrushGeometry& geometry, std::size_t face,
                       const std::vector<std::vector<Vector3D>>& polygons) {
  if (face >= geometry.ordered) throw std::logic_error("set_face_polygons: no such ordered face");
  BrushGeometry before = std::move(geometry);
  geometry.clear();
  geometry.ordered = before.ordered;
  geometry.order_failure = before.order_failure;
  for (std::size_t f = 0; f < before.ordered; ++f) {
    if (f == face) {
      for (const std::vector<Vector3D>& polygon : polygons) {
        geometry.corners.insert(geometry.corners.end(), polygon.begin(), polygon.end());
        geometry.polygon_ends.push_back(static_cast<std::uint32_t>(geometry.corners.size()));
      }
    } else {
      for (std::size_t p = before.polygon_begin(f); p < before.face_polygon_ends[f]; ++p) {
        geometry.corners.insert(
            geometry.corners.end(),
            before.corners.begin() + static_cast<std::ptrdiff_t>(before.polygon_corner_begin(p)),
            before.corners.begin() + static_cast<std::ptrdiff_t>(before.polygon_ends[p]));
        geometry.polygon_ends.push_back(static_cast<std::uint32_t>(geometry.corners.size()));
      }
    }
    geometry.corner_ends.push_back(static_cast<std::uint32_t>(geometry.corners.size()));
    geometry.face_polygon_ends.push_back(static_cast<std::uint32_t>(geometry.polygon_ends.size()));
  }
}

void cut_brush_faces(const std::vector<Plane>& planes, bool (*skip)(const TextureRecord&),
                     BrushGeometry& geometry, RebuildBuffers& buffers) {
  RebuildBuffers::Work& work = buffers.work();
  std::vector<Vector3D>& polygon = work.polygon;
  // A face of k corners makes at most k - 2 triangles.
  geometry.triangles.reserve(geometry.corners.size());
  geometry.triangle_ends.reserve(geometry.ordered);
  for (std::size_t f = 0; f < geometry.ordered; ++f) {
    try {
      if (!skip(planes[f].texture)) {
        const std::size_t face_first = geometry.corner_begin(f);
        for (std::size_t p = geometry.polygon_begin(f); p < geometry.face_polygon_ends[f]; ++p) {
          const std::size_t first = geometry.polygon_corner_begin(p);
          polygon.assign(geometry.corners.begin() + static_cast<std::ptrdiff_t>(first),
                         geometry.corners.begin() + static_cast<std::ptrdiff_t>(geometry.polygon_ends[p]));
          triangulate_face(polygon, work.triangles, work.outline);
          for (const CornerTriple& triangle : work.triangles) {
            std::array<std::uint32_t, 3> corners{};
            for (std::size_t k = 0; k < 3; ++k)
              corners[k] = static_cast<std::uint32_t>(first - face_first + triangle[k]);
            geometry.triangles.push_back(corners);
          }
        }
      }
    } catch (...) {
      geometry.triangle_failed = f;
      geometry.triangle_failure = std::current_exception();
      return;
    }
    geometry.triangle_ends.push_back(static_cast<std::uint32_t>(geometry.triangles.size()));
  }
}

std::vector<Face> faces_of(const std::vector<Plane>& planes, const BrushGeometry& geometry) {
  std::vector<Face> faces;
  faces.reserve(geometry.ordered);
  for (std::size_t f = 0; f < geometry.ordered; ++f) {
    const auto begin = geometry.corners.begin() + static_cast<std::ptrdiff_t>(geometry.corner_begin(f));
    const auto end = geometry.corners.begin() + static_cast<std::ptrdiff_t>(geometry.corner_ends[f]);
    faces.emplace_back(std::vector<Vector3D>(begin, end), planes[f].texture, planes[f].normal,
                       Face::Ordered{});
  }
  if (geometry.order_failure) std::rethrow_exception(geometry.order_failure);
  return faces;
}

std::vector<Face> faces_from_planes(const std::vector<Plane>& planes) {
  BrushGeometry geometry;
  RebuildBuffers buffers;
  order_brush_corners(planes, geometry, buffers);
  return faces_of(planes, geometry);
}

}  // namespace quarvel::map
