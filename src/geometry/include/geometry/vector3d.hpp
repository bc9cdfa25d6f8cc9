#pragma once
// Three-component double vector used for positions, normals, directions and
// texture coordinates. Positions are matched by exact equality, so the order
// of floating-point operations in each formula is fixed: another order gives
// other last bits, and corners that meet would no longer match.

#include <array>
#include <cstddef>
#include <functional>

namespace quarvel {

class Vector3D {
 public:
  constexpr Vector3D() = default;
  constexpr Vector3D(double x, double y, double z) : e_{x, y, z} {}
  // From any indexable triple of numbers (a triple read from a file, ...).
  template <class Triple>
    requires requires(const Triple& t) { double(t[0]); }
  explicit constexpr Vector3D(const Triple& t)
      : e_{double(t[0]), double(t[1]), double(t[2])} {}

  constexpr double x() const { return e_[0]; }
  constexpr double y() const { return e_[1]; }
  constexpr double z() const { return e_[2]; }
  constexpr double operator[](std::size_t i) const { return e_[i]; }
  constexpr double& operator[](std::size_t i) { return e_[i]; }
  constexpr auto begin() const { return e_.begin(); }
  constexpr auto end() const { return e_.end(); }
  static constexpr std::size_t size() { return 3; }

  Vector3D operator+(const Vector3D& b) const { return {e_[0] + b.e_[0], e_[1] + b.e_[1], e_[2] + b.e_[2]}; }
  Vector3D operator-(const Vector3D& b) const { return {e_[0] - b.e_[0], e_[1] - b.e_[1], e_[2] - b.e_[2]}; }
  Vector3D operator*(double s) const { return {e_[0] * s, e_[1] * s, e_[2] * s}; }
  Vector3D operator/(double s) const;  // s == 0 is a division-by-zero failure
  Vector3D operator-() const { return {-e_[0], -e_[1], -e_[2]}; }
  // A value type: the variable gets the new vector; no other holder sees a change.
  Vector3D& operator+=(const Vector3D& b) { return *this = *this + b; }
  Vector3D& operator-=(const Vector3D& b) { return *this = *this - b; }

  // Exact, component-wise; 0.0 == -0.0.
  friend bool operator==(const Vector3D& a, const Vector3D& b) {
    return a.e_[0] == b.e_[0] && a.e_[1] == b.e_[1] && a.e_[2] == b.e_[2];
  }

 private:
  std::array<double, 3> e_{0.0, 0.0, 0.0};
};

inline Vector3D operator*(double s, const Vector3D& a) { return a * s; }

// a.x*b[0] + a.y*b[1] + a.z*b[2], added left to right.
template <class Triple>
double dot(const Vector3D& a, const Triple& b) {
  return a.x() * double(b[0]) + a.y() * double(b[1]) + a.z() * double(b[2]);
}
template <class Triple>
Vector3D cross(const Vector3D& a, const Triple& b) {
  return {a.y() * double(b[2]) - a.z() * double(b[1]),
          a.z() * double(b[0]) - a.x() * double(b[2]),
          a.x() * double(b[1]) - a.y() * double(b[0])};
}
double mag(const Vector3D& a);
// Each element divided by the magnitude; a zero vector is a division-by-zero failure.
Vector3D normalized(const Vector3D& a);

struct Vector3DHash {
  std::size_t operator()(const Vector3D& v) const noexcept;
};

}  // namespace quarvel

template <>
struct std::hash<quarvel::Vector3D> : quarvel::Vector3DHash {};
