#include "geometry/geoutil_normals.hpp"

#include <algorithm>
#include <cmath>

#include "platform/errors.hpp"

namespace quarvel {

namespace {
constexpr int kMaxPasses = 1000;
}  // namespace

double deg2rad(double degrees) { return degrees * DEG2RAD; }

double clip(double value, double minimum, double maximum) {
  return std::min(maximum, std::max(minimum, value));
}

double vectors_angle(const Vector3D& a, const Vector3D& b) {
  const double d = dot(a, b);
  const double lengths = mag(a) * mag(b);
  if (lengths == 0.0)
    throw ZeroDivisionError("Cannot measure the angle between normals when one has length 0");
  return std::acos(clip(d / lengths, -1.0, 1.0));
}

Vector3D sum_vectors(const std::vector<NormalRef>& normals) {
  Vector3D sum(0.0, 0.0, 0.0);
  for (const NormalRef& n : normals) sum = sum + *n;
  return sum;
}

Vector3D average_normals(const std::vector<NormalRef>& normals) {
  if (normals.empty()) throw ZeroDivisionError("Cannot average an empty list of normals");
  const Vector3D sum = sum_vectors(normals);
  const double count = static_cast<double>(normals.size());
  const Vector3D mean(sum.x() / count, sum.y() / count, sum.z() / count);
  const double m = mag(mean);
  // Opposite normals cancel out: there is no direction to smooth towards.
  if (m == 0.0)
    throw ZeroDivisionError("Cannot smooth normals whose average has length 0 (the normals cancel out)");
  return {mean.x() / m, mean.y() / m, mean.z() / m};
}

NormalClusters average_near_normals(std::vector<NormalRef>& normals, double threshold) {
  NormalClusters result;
  std::size_t i = 0;
  int passes = 0;
  while (i < normals.size()) {
    if (++passes > kMaxPasses) throw QuarvelError("Possible infinite loop encountered");
    const NormalRef a = normals[i];
    std::vector<NormalRef> cluster{a};
    for (const NormalRef& b : normals) {
      if (b == a) continue;  // the same record, not merely an equal value
      if (vectors_angle(*a, *b) <= threshold) cluster.push_back(b);
    }
    if (cluster.size() == 1) {
      result.insert_or_assign(*a, *a);
      ++i;
      continue;
    }
    const Vector3D mean = average_normals(cluster);
    result.insert_or_assign(*a, mean);
    for (const NormalRef& n : cluster) {
      result.insert_or_assign(*n, mean);
      const auto first_equal =
          std::find_if(normals.begin(), normals.end(), [&](const NormalRef& e) { return *e == *n; });
      if (first_equal != normals.end()) normals.erase(first_equal);
    }
    // The list has shrunk: scan again from the front.
    i = 0;
  }
  return result;
}

}  // namespace quarvel
