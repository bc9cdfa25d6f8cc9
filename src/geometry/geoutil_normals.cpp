/*
 * Merges normals that point nearly the same way into one averaged direction. average_near_normals
 * takes an entry, gathers those within the threshold by vectors_angle, averages the group and
 * records the result under each member's value. Grouped entries leave the list, and scanning
 * restarts until a whole scan finds no group.
 */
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
  // Rounding can push the quotient just past 1, where acos gives NaN and a threshold comparison
  // would fail.
  return std::acos(clip(d / lengths, -1.0, 1.0));
}

namespace {

// sum / count, each component divided by the mean's length.
Vector3D normalised_mean(const Vector3D& sum, std::size_t size) {
  // Tested before dividing: 0 / 0 gives NaN, which the length test below would let through.
  if (size == 0) throw ZeroDivisionError("Cannot average an empty list of normals");
  const double count = static_cast<double>(size);
  const Vector3D mean(sum.x() / count, sum.y() / count, sum.z() / count);
  const double m = mag(mean);
  // Opposite normals cancel out: there is no direction to smooth towards.
  if (m == 0.0)
    throw ZeroDivisionError("Cannot smooth normals whose average has length 0 (the normals cancel out)");
  return {mean.x() / m, mean.y() / m, mean.z() / m};
}

}  // namespace

Vector3D sum_vectors(const std::vector<Vector3D>& normals) {
  Vector3D sum(0.0, 0.0, 0.0);
  for (const Vector3D& n : normals) sum = sum + n;
  return sum;
}

Vector3D average_normals(const std::vector<Vector3D>& normals) {
  return normalised_mean(sum_vectors(normals), normals.size());
}

Vector3D average_normals(const std::vector<MeshIndex>& indices,
                         std::span<const Vector3D> normals) {
  Vector3D sum(0.0, 0.0, 0.0);
  for (const MeshIndex n : indices) sum = sum + normals[n];
  return normalised_mean(sum, indices.size());
}

NormalClusters average_near_normals(std::vector<MeshIndex>& list,
                                    std::span<const Vector3D> normals, double threshold) {
  NormalClusters result;
  std::vector<MeshIndex> cluster;
  std::size_t i = 0;
  int passes = 0;
  while (i < list.size()) {
    // Each examined entry counts, rescans included, so 1000 lone normals pass and 1001 fail.
    if (++passes > kMaxPasses) throw QuarvelError("Possible infinite loop encountered");
    const MeshIndex a = list[i];
    const Vector3D& va = normals[a];
    cluster.assign(1, a);
    for (const MeshIndex b : list) {
      if (b == a) continue;  // the same record, not merely an equal value
      // The angle is measured from va alone: with directions in one plane at 0, 30 and 60 degrees
      // and a threshold of 45, the first group is 0 and 30, and 60 is left over.
      if (vectors_angle(va, normals[b]) <= threshold) cluster.push_back(b);
    }
    if (cluster.size() == 1) {
      result.insert_or_assign(va, va);
      ++i;
      continue;
    }
    const Vector3D mean = average_normals(cluster, normals);
    result.insert_or_assign(va, mean);
    for (const MeshIndex n : cluster) {
      const Vector3D& vn = normals[n];
      result.insert_or_assign(vn, mean);
      const auto first_equal =
          std::find_if(list.begin(), list.end(), [&](MeshIndex e) { return normals[e] == vn; });
      // One entry goes per member, the first with its value, so two records of equal value take
      // out two entries.
      if (first_equal != list.end()) list.erase(first_equal);
    }
    // The list has shrunk: scan again from the front.
    i = 0;
  }
  return result;
}

}  // namespace quarvel
