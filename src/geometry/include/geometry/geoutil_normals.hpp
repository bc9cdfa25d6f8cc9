#pragma once
// Averaging of vertex normals for smoothing: the angle between two normals,
// the normalised mean of a list, and the clustering of the normals met at one
// position into groups of near normals.

#include <span>
#include <unordered_map>
#include <vector>

#include "geometry/mesh_store.hpp"
#include "geometry/vector3d.hpp"

namespace quarvel {

inline constexpr double PI = 3.141592653589793;
// Computed once in double precision, so that 90 * DEG2RAD equals acos(0) and
// 180 * DEG2RAD equals acos(-1) exactly.
inline constexpr double DEG2RAD = PI / 180.0;

// degrees * DEG2RAD (one multiplication).
double deg2rad(double degrees);
// The smaller of maximum and (the larger of minimum and value).
double clip(double value, double minimum, double maximum);
// Angle between a and b in radians. ZeroDivisionError for a normal of length 0.
double vectors_angle(const Vector3D& a, const Vector3D& b);
// Component-wise sum, each component added left to right starting from 0.
Vector3D sum_vectors(const std::vector<Vector3D>& normals);
// The mean of the list, each component divided by the mean's length.
// ZeroDivisionError when the mean has length 0 (or the list is empty).
Vector3D average_normals(const std::vector<Vector3D>& normals);
// The same over the normal records named by indices.
Vector3D average_normals(const std::vector<MeshIndex>& indices, std::span<const Vector3D> normals);

// Normal value (exact equality) -> the new normal for corners carrying it.
using NormalClusters = std::unordered_map<Vector3D, Vector3D, Vector3DHash>;

// Gathers the normals of one position (indices into normals) into clusters of
// normals within threshold (radians) of a cluster's first member and maps
// every value to its cluster's average. Consumes the list: clustered entries
// are removed from it. Entries that are the same record (index) as the one
// examined are passed over. Fails with "Possible infinite loop encountered"
// after 1000 passes.
NormalClusters average_near_normals(std::vector<MeshIndex>& list,
                                    std::span<const Vector3D> normals, double threshold);

}  // namespace quarvel
