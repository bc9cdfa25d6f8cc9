#include "app/mesh_numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/numtext.hpp"

namespace quarvel {
namespace {

std::string mesh_text(double value) {
  std::string out;
  append_mesh_number(out, value);
  return out;
}

TEST(MeshNumbers, EdgeValuesReadAsTheGeneralFixedText) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> values{
      0.0,
      -0.0,
      1.0,
      -1.0,
      0.5,
      2.5,
      0.0078125,   // exactly halfway between two millionths: ties to even, 0.007812
      -0.0234375,  // ditto, -0.023438
      0.0000005,
      -0.0000005,
      0.0000015,
      1e-7,
      -1e-7,
      4.9e-324,
      -4.9e-324,
      0.1234565,
      9999999.9999995,
      1e15 + 0.5,
      9223372036854775807.0,
      9223372036854775808.0,
      -1e20,
      1e300,
      inf,
      -inf,
      64.0,
      // Whole parts of one to five digits, and values that round up into the
      // next count of digits.
      9.0,
      9.9999996,
      10.0,
      -99.25,
      99.9999996,
      100.0,
      999.0000001,
      1000.5,
      -9999.9999994,
      9999.9999996,
      10000.0,
      // Whole numbers about 2^52 (below it a double may hold halves).
      4503599627370495.5,
      4503599627370496.0,
      9007199254740991.0,
      -4611686018427387904.0,
      -171.99999999999994,
      0.30000000000000004};
  for (double v : values) EXPECT_EQ(mesh_text(v), fixed6_text(v)) << v;
  EXPECT_EQ(mesh_text(0.0078125), "0.007812");
  EXPECT_EQ(mesh_text(-0.0000001), "-0.000000");
}

TEST(MeshNumbers, RandomValuesReadAsTheGeneralFixedText) {
  std::mt19937_64 random(20240611);
  int mismatches = 0;
  for (int i = 0; i < 200000 && mismatches < 10; ++i) {
    const std::uint64_t r = random();
    double v = 0;
    switch (i % 4) {
      case 0:  // any bit pattern
        std::memcpy(&v, &r, sizeof v);
        break;
      case 1:  // level coordinates
        v = static_cast<double>(static_cast<std::int64_t>(r >> 34)) / 1024.0;
        break;
      case 2:  // fractions near the rounding digit
        v = std::ldexp(static_cast<double>(r >> 11), -static_cast<int>(r % 90));
        break;
      default:  // products as the readers make them
        v = static_cast<double>(static_cast<std::int32_t>(r)) * 0.0001220703125 / 3.0;
        break;
    }
    if (std::isnan(v)) continue;
    if (mesh_text(v) != fixed6_text(v)) {
      ++mismatches;
      ADD_FAILURE() << std::hexfloat << v << ": " << mesh_text(v) << " vs " << fixed6_text(v);
    }
  }
}

}  // namespace
}  // namespace quarvel
