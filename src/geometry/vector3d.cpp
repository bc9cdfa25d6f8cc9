/*
 * Vector arithmetic that needs more than the header's inline code: division and normalising throw
 * ZeroDivisionError for a zero divisor instead of yielding infinities or NaN, and the hash agrees
 * with the exact equality.
 */
#include "geometry/vector3d.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/errors.hpp"

namespace quarvel {

Vector3D Vector3D::operator/(double s) const {
  if (s == 0.0) throw ZeroDivisionError("float division by zero");
  return {e_[0] / s, e_[1] / s, e_[2] / s};
}

double mag(const Vector3D& a) {
  return std::sqrt(a.x() * a.x() + a.y() * a.y() + a.z() * a.z());
}

Vector3D normalized(const Vector3D& a) {
  const double m = mag(a);
  if (m == 0.0) throw ZeroDivisionError("float division by zero");
  return {a.x() / m, a.y() / m, a.z() / m};
}

std::size_t Vector3DHash::operator()(const Vector3D& v) const noexcept {
  // Adding 0.0 turns -0.0 into +0.0 so that equal vectors hash alike.
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (double c : v) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(c + 0.0);
    bits ^= bits >> 33;
    bits *= 0xFF51AFD7ED558CCDull;
    bits ^= bits >> 33;
    // The shifts of the old h make the result depend on component order, so (1, 2, 3) and (3, 2,
    // 1) normally land apart.
    h = (h ^ bits) * 0x100000001B3ull + (h << 6) + (h >> 2);
  }
  return static_cast<std::size_t>(h);
}

}  // namespace quarvel
