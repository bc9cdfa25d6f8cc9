#pragma once
// A face as the readers' shared steps take it into the mesh.

#include <vector>

#include "formats/texture_record.hpp"
#include "geometry/geoutil.hpp"

namespace quarvel {

// A face as the shared steps see it: positions, one corner per position in
// the same order, and the texture record. With shared_normal the corners
// hold one normal record (a MAP face's plane normal); otherwise each corner
// holds its own, equal or not.
struct FaceView {
  const std::vector<Vector3D>& vertices;
  const std::vector<PolyPoint>& polypoints;
  const TextureRecord& texture;
  bool shared_normal;
};

}  // namespace quarvel
