#pragma once
// Readable failure output for vectors in GoogleTest assertions.

#include <ostream>

#include "platform/numtext.hpp"
#include "geometry/vector3d.hpp"

namespace quarvel {

inline void PrintTo(const Vector3D& v, std::ostream* os) {
  *os << '(' << shortest_text(v.x()) << ", " << shortest_text(v.y()) << ", "
      << shortest_text(v.z()) << ')';
}

}  // namespace quarvel
