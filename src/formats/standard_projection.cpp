#include "formats/standard_projection.hpp"

#include <cmath>
#include <numbers>

namespace quarvel {

namespace {

// One row of the base-axis table: the axis normal, and the components (x 0,
// y 1, z 2) that the unrotated right and down axes run along. Unrotated,
// right is +1 along sv and down is -1 along tv.
struct BaseAxis {
  Vector3D normal;
  int sv;
  int tv;
};

constexpr BaseAxis kBaseAxes[] = {
    {{0, 0, 1}, 0, 1},   // floor
    {{0, 0, -1}, 0, 1},  // ceiling
    {{1, 0, 0}, 1, 2},   // west wall
    {{-1, 0, 0}, 1, 2},  // east wall
    {{0, 1, 0}, 0, 2},   // south wall
    {{0, -1, 0}, 0, 2},  // north wall
};

}  // namespace

int base_axis_row(const Vector3D& n) {
  double best = 0.0;
  int row = 0;
  for (int i = 0; i < 6; ++i) {
    const double d = dot(n, kBaseAxes[i].normal);
    if (d > best) {
      best = d;
      row = i;
    }
  }
  return row;
}

std::pair<double, double> rotation_sin_cos(double degrees) {
  if (degrees == 0.0) return {0.0, 1.0};
  if (degrees == 90.0) return {1.0, 0.0};
  if (degrees == 180.0) return {0.0, -1.0};
  if (degrees == 270.0) return {-1.0, 0.0};
  const double a = degrees / 180 * std::numbers::pi;
  return {std::sin(a), std::cos(a)};
}

TextureAxes standard_texture_axes(const Vector3D& n, double angle) {
  const BaseAxis& base = kBaseAxes[base_axis_row(n)];
  const auto [s, c] = rotation_sin_cos(angle);
  TextureAxes axes{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
  axes.right[base.sv] = c;
  axes.right[base.tv] = s;
  axes.down[base.sv] = s;
  axes.down[base.tv] = -c;
  return axes;
}

}  // namespace quarvel
