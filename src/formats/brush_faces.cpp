/*
 * Turns stored brush faces into corners that carry position, texture coordinate and normal. In
 * both constructors the base class takes the vertices and texture first, and the corners are then
 * built in vertex order.
 */
#include "formats/brush_faces.hpp"

#include <utility>

#include "platform/errors.hpp"

namespace quarvel {

namespace {

// Division as the projection needs it: a zero divisor fails instead of
// giving an infinity.
double divide(double a, double b) {
  // Floating-point division by zero would not throw by itself, and the infinity or NaN would
  // travel on into the mesh.
  if (b == 0.0) throw ZeroDivisionError("float division by zero");
  return a / b;
}

std::vector<Vector3D> positions(const std::vector<JVertex>& vs) {
  std::vector<Vector3D> out;
  out.reserve(vs.size());
  for (const auto& p : vs) out.emplace_back(p.x, p.y, p.z);
  return out;
}

}  // namespace

Face::Face(std::vector<Vector3D> vertices_, const std::array<Vector3D, 3>& plane_points_,
           TextureRecord texture_)
    : BrushFace(std::move(vertices_), std::move(texture_)), plane_points(plane_points_) {
  plane_normal = quarvel::plane_normal(plane_points[0], plane_points[1], plane_points[2]);

  const auto& R = texture.rightaxis;
  const auto& D = texture.downaxis;
  const Vector3D N = cross(Vector3D(R), D);
  polypoints.reserve(vertices.size());
  for (const Vector3D& P : vertices) {
    // Takes out the part of the position along N, the cross product of the two texture axes.
    const Vector3D Q = P - N * dot(P, N);
    double u = texture.shiftx * texture.scalex;
    double v = (-texture.shifty) * texture.scaley;
    u = u + dot(Q, R);
    v = v - dot(Q, D);
    // With shiftx 16, scalex 2, dot(Q, R) 64 and width 128, u goes from 32 to 96, then 48 after
    // the scale and 0.375 after the width.
    u = divide(u, texture.scalex);
    v = divide(v, texture.scaley);
    const Vector3D t(divide(u, texture.width), divide(v, texture.height), 0.0);
    polypoints.push_back(PolyPoint{P, t, plane_normal});
  }
}

JFace::JFace(const std::vector<JVertex>& vertices_, TextureRecord texture_, const Vector3D& normal)
    : BrushFace(positions(vertices_), std::move(texture_)) {
  // Set before the loop because each corner copies it.
  plane_normal = normal;
  polypoints.reserve(vertices_.size());
  for (const auto& p : vertices_) {
    polypoints.push_back(
        PolyPoint{Vector3D(p.x, p.y, p.z), Vector3D(p.u, -p.v, 0.0), plane_normal});
  }
}

}  // namespace quarvel
