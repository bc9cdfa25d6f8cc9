#pragma once
// The standard (Quake) texture projection, for faces that store a rotation but
// no texture axes: the standard .map plane line and RMF faces before version
// 2.2. The axes follow from the face's plane normal and rotation exactly as the
// GoldSrc compile tools build them (base-axis table, then the rotation), so a
// face looks as it did in the game; each reader's corner formula then runs
// unchanged on these axes.

#include <array>
#include <utility>

#include "geometry/vector3d.hpp"

namespace quarvel {

struct TextureAxes {
  std::array<double, 3> right;
  std::array<double, 3> down;
};

// The row of the base-axis table for a plane normal: of the six axis normals
// floor (0, 0, 1), ceiling (0, 0, -1), west (1, 0, 0), east (-1, 0, 0), south
// (0, 1, 0) and north (0, -1, 0), the first whose dot product with n is
// strictly the largest. Only the dominant component counts, and exact 45
// degree ties go to Z, then X, then Y.
int base_axis_row(const Vector3D& n);

// (sin, cos) of an angle in degrees. 0, 90, 180 and 270 give exact values, as
// the compile tools special-case them; any other angle (-90 and 360 included)
// is converted to radians as degrees / 180 * pi.
std::pair<double, double> rotation_sin_cos(double degrees);

// The right and down axes of the base-axis row of n, turned by the rotation.
// With (s, c) = rotation_sin_cos(angle) and (sv, tv) the two axes the row
// projects onto: right[sv] = c, right[tv] = s, down[sv] = s, down[tv] = -c;
// the component along the dominant normal axis is 0 in both.
TextureAxes standard_texture_axes(const Vector3D& n, double angle);

}  // namespace quarvel
