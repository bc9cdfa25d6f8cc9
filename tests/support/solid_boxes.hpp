#pragma once
// Brushes as the hidden-face removal sees them, for tests that place them by
// their bounds or by their planes.

#include <vector>

#include "geometry/hidden_faces.hpp"

namespace quarvel::test {

// A brush of the given bounding planes (normal . x = d on each, normal
// pointing out) within the given bounds, hiding.
inline SolidBrush solid_brush(std::vector<SolidPlane> planes, const Vector3D& low,
                              const Vector3D& high) {
  SolidBrush brush;
  brush.planes = std::move(planes);
  brush.low = low;
  brush.high = high;
  brush.hides = true;
  return brush;
}

// An axis-aligned box brush, hiding.
inline SolidBrush solid_box(double x0, double y0, double z0, double x1, double y1, double z1) {
  return solid_brush({{Vector3D(1, 0, 0), x1},
                      {Vector3D(-1, 0, 0), -x0},
                      {Vector3D(0, 1, 0), y1},
                      {Vector3D(0, -1, 0), -y0},
                      {Vector3D(0, 0, 1), z1},
                      {Vector3D(0, 0, -1), -z0}},
                     Vector3D(x0, y0, z0), Vector3D(x1, y1, z1));
}

}  // namespace quarvel::test
