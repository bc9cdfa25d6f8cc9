#pragma once
// A flat face's texture mapping as a function of position: the affine map
// that its corners' texture coordinates follow in its plane.

#include <cstddef>

#include "geometry/mesh_store.hpp"
#include "geometry/vector3d.hpp"

namespace quarvel {

// The affine map through the three of a face's corners that span the
// largest triangle (the best conditioned choice).
class TextureMapping {
 public:
  // corner(k) for k < count: the face's corners (MeshCorner) in order.
  template <class Corner>
  TextureMapping(std::size_t count, const Corner& corner) {
    double best = -1.0;
    for (std::size_t j = 1; j < count; ++j)
      for (std::size_t k = j + 1; k < count; ++k) {
        const Vector3D n = cross(corner(j).v - corner(0).v, corner(k).v - corner(0).v);
        const double area = dot(n, n);
        if (area > best) {
          best = area;
          a_ = corner(0);
          b_ = corner(j);
          c_ = corner(k);
          normal_ = n;
        }
      }
  }

  Vector3D at(const Vector3D& p) const {
    const Vector3D e1 = b_.v - a_.v;
    const Vector3D e2 = c_.v - a_.v;
    const Vector3D w = p - a_.v;
    const double nn = dot(normal_, normal_);
    const double beta = dot(cross(w, e2), normal_) / nn;
    const double gamma = dot(cross(e1, w), normal_) / nn;
    return a_.t + (b_.t - a_.t) * beta + (c_.t - a_.t) * gamma;
  }

 private:
  MeshCorner a_{}, b_{}, c_{};
  Vector3D normal_;
};

}  // namespace quarvel
