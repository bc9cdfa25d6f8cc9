#pragma once
// A brush face's plane as the brush formats give it: three points and the
// face's texture.

#include <array>
#include <vector>

#include "formats/texture_record.hpp"
#include "geometry/geoutil.hpp"

namespace quarvel {

// A plane from three points in the brush-file convention: the points are
// stored reversed and the normal points out of the brush.
struct Plane : HessianPlane {
  Plane(const std::vector<Vector3D>& points, TextureRecord texture_ = {});
  Plane(const std::array<Vector3D, 3>& points, TextureRecord texture_);
  // The points and texture alone, the normal and distance left for make():
  // a reader keeps a parsed line so and has the plane made elsewhere.
  struct Unmade {};
  Plane(const std::array<Vector3D, 3>& points, TextureRecord texture_, Unmade);
  // The normal and distance of the points, as the constructor works them out.
  void make();
  std::array<Vector3D, 3> plane_points;
  TextureRecord texture;
};

}  // namespace quarvel
