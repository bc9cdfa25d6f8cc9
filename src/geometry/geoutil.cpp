#include "geometry/geoutil.hpp"


#include "platform/numtext.hpp"
#include "geometry/triangulate.hpp"

namespace quarvel {

namespace {

// "[(x, y, z), ...]" with every number in its shortest round-trip form.
std::string vertex_list_text(const std::vector<Vector3D>& vertices) {
  std::string out = "[";
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (i > 0) out += ", ";
    const Vector3D& v = vertices[i];
    out += '(';
    out += shortest_text(v.x());
    out += ", ";
    out += shortest_text(v.y());
    out += ", ";
    out += shortest_text(v.z());
    out += ')';
  }
  out += ']';
  return out;
}

}  // namespace

InvalidSolidException::InvalidSolidException(const std::string& cause,
                                             const std::vector<Vector3D>& vertices,
                                             std::source_location where)
    : QuarvelError(cause + "\nVertices:\n" + vertex_list_text(vertices), where),
      message_(cause),
      vertices_(vertices) {}

std::vector<CornerTriple> triangulate_face(const std::vector<Vector3D>& polygon) {
  std::vector<CornerTriple> triangles;
  std::vector<Vector3D> outline;
  triangulate_face(polygon, triangles, outline);
  return triangles;
}

void triangulate_face(const std::vector<Vector3D>& polygon, std::vector<CornerTriple>& triangles,
                      std::vector<Vector3D>& outline) {
  if (polygon.size() > MAX_POLYGON_CORNERS)
    throw InvalidSolidException("Triangulation failed: the polygon has " +
                                    std::to_string(polygon.size()) + " corners, more than the " +
                                    std::to_string(MAX_POLYGON_CORNERS) + " a polygon may have",
                                polygon);
  // When the polygon cannot be cut, the caller learns which polygon it was, as
  // given (repeated corners included); partial results are dropped. Other
  // failures (memory, programming errors) travel on as they are.
  try {
    triangulate(polygon, triangles, outline);
  } catch (const QuarvelError& cause) {
    triangles.clear();
    throw InvalidSolidException(cause.what(), polygon);
  }
}

}  // namespace quarvel
