/*
 * Checks the vector type's equality, hashing, length, division by zero and arithmetic, including
 * dot and cross with a plain array of three doubles as the second operand.
 */
#include "geometry/vector3d.hpp"

#include <gtest/gtest.h>

#include <array>
#include <unordered_map>

#include "platform/errors.hpp"

namespace quarvel {
namespace {

TEST(Vector3D, NegativeZeroIsEqualAndHashesAlike) {
  const Vector3D a(0, -0.0, 5), b(0, 0, 5);
  EXPECT_EQ(a, b);
  // Negative zero equals zero but has different bits, so a hash of the raw bytes would break the
  // rule that equal keys hash alike.
  std::unordered_map<Vector3D, int, Vector3DHash> m{{a, 1}};
  EXPECT_EQ(m.count(b), 1u);
}

TEST(Vector3D, MagnitudeNormalizeAndZeroDivision) {
  EXPECT_EQ(mag(Vector3D(3, 4, 0)), 5.0);
  EXPECT_EQ(normalized(Vector3D(3, 4, 0)), Vector3D(0.6, 0.8, 0));
  EXPECT_THROW(normalized(Vector3D(0, 0, 0)), ZeroDivisionError);
  EXPECT_THROW(Vector3D(1, 2, 3) / 0.0, ZeroDivisionError);
}

TEST(Vector3D, OperatorsAndArrayOperands) {
  const Vector3D a(1, 2, 3);
  EXPECT_EQ(2.0 * a, a * 2.0);
  Vector3D v(1, 1, 1);
  v -= Vector3D(1, 0, 0);
  EXPECT_EQ(v, Vector3D(0, 1, 1));
  const std::array<double, 3> triple{4, 5, 6};
  EXPECT_EQ(dot(a, triple), dot(a, Vector3D(4, 5, 6)));
  EXPECT_EQ(cross(a, triple), cross(a, Vector3D(4, 5, 6)));
}

}  // namespace
}  // namespace quarvel
