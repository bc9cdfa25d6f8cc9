#pragma once
// The two face records of the binary formats. Each turns one stored face into
// mesh corners at construction: Face projects every vertex onto the texture
// axes (RMF), JFace takes the texture coordinates stored with each vertex
// (JMF). Every corner holds its own normal record, equal to the face's.

#include <array>
#include <vector>

#include "formats/face_view.hpp"
#include "geometry/geoutil.hpp"
#include "formats/texture_record.hpp"

namespace quarvel {

// What both face records hold, in the form the shared reader steps take.
struct BrushFace {
  virtual ~BrushFace() = default;
  FaceView view() const { return FaceView{vertices, polypoints, texture, false}; }

  std::vector<Vector3D> vertices;
  TextureRecord texture;
  Vector3D plane_normal;
  std::vector<PolyPoint> polypoints;

 protected:
  BrushFace(std::vector<Vector3D> vertices_, TextureRecord texture_)
      : vertices(std::move(vertices_)), texture(std::move(texture_)) {}
};

// An RMF face: the normal comes from the three plane points; each corner's
// texture coordinate is the planar projection of its position. A zero scale
// or image size, or collinear plane points, fail with ZeroDivisionError.
struct Face : BrushFace {
  Face(std::vector<Vector3D> vertices_, const std::array<Vector3D, 3>& plane_points_,
       TextureRecord texture_);

  std::array<Vector3D, 3> plane_points;
};

// One stored JMF vertex: position and texture coordinate.
struct JVertex {
  double x, y, z, u, v;
};

// A JMF face: the stored normal is used as it is (not normalised); a vertex's
// texture coordinate is (u, -v).
struct JFace : BrushFace {
  JFace(const std::vector<JVertex>& vertices_, TextureRecord texture_, const Vector3D& normal);
};

}  // namespace quarvel
