#include "app/smoothing.hpp"

#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "app/configutil.hpp"
#include "app/stages.hpp"
#include "geometry/geoutil_normals.hpp"
#include "platform/errors.hpp"
#include "platform/text.hpp"

namespace quarvel {

namespace {

const std::vector<MeshIndex>& normals_at(const NormalMap& vn_map, const Vector3D& position) {
  const auto it = vn_map.find(position);
  // The index is built from the very corners looked up.
  if (it == vn_map.end()) throw std::logic_error("No normals registered at a corner's position");
  return it->second;
}

// Each corner gets a normal record of its own: normal i is corner i's.
void smooth_all_edges(MeshStore& mesh) {
  const NormalMap vn_map = mesh.vn_map();
  std::unordered_map<Vector3D, Vector3D, Vector3DHash> averages;
  NormalRecords smoothed;
  smoothed.reserve(mesh.allpolypoints.size());
  for (MeshCorner& corner : mesh.allpolypoints) {
    auto it = averages.find(corner.v);
    if (it == averages.end())
      it = averages.emplace(corner.v, average_normals(normals_at(vn_map, corner.v), mesh.normals))
               .first;
    corner.n = static_cast<MeshIndex>(smoothed.size());
    smoothed.push_back(it->second);
  }
  mesh.normals = std::move(smoothed);
}

void smooth_below_angle(MeshStore& mesh, double threshold_degrees) {
  const double threshold = deg2rad(threshold_degrees);
  const NormalMap vn_map = mesh.vn_map();
  std::unordered_map<Vector3D, NormalClusters, Vector3DHash> clusters;
  NormalRecords smoothed;
  smoothed.reserve(mesh.allpolypoints.size());
  for (MeshCorner& corner : mesh.allpolypoints) {
    auto it = clusters.find(corner.v);
    if (it == clusters.end()) {
      // Clustering consumes its list; the index's own list stays as built.
      std::vector<MeshIndex> list = normals_at(vn_map, corner.v);
      it = clusters.emplace(corner.v, average_near_normals(list, mesh.normals, threshold)).first;
    }
    // Every value of the position's list has an entry.
    const auto entry = it->second.find(mesh.normals[corner.n]);
    if (entry == it->second.end())
      throw std::logic_error("A corner's normal is missing from the normals of its position");
    corner.n = static_cast<MeshIndex>(smoothed.size());
    smoothed.push_back(entry->second);
  }
  mesh.normals = std::move(smoothed);
}

}  // namespace

std::optional<double> smoothing_threshold(const std::string& base_name, bool settings_smoothing,
                                          double settings_threshold) {
  bool on = false;
  double threshold = 0.0;
  if (settings_smoothing) {
    on = true;
    threshold = settings_threshold;
  }
  // The name ends in "_smooth" (any letter case) and up to three digits.
  const std::string_view name = base_name;
  std::size_t digits = 0;
  while (digits < name.size() && text::is_digit(name[name.size() - 1 - digits])) ++digits;
  constexpr std::string_view kSuffix = "_smooth";
  if (digits <= 3 && name.size() >= digits + kSuffix.size() &&
      text::equals_ignoring_case(name.substr(name.size() - digits - kSuffix.size(), kSuffix.size()),
                                 kSuffix)) {
    on = true;
    threshold = 0.0;
    for (const char c : name.substr(name.size() - digits)) threshold = threshold * 10 + (c - '0');
  }
  if (!on) return std::nullopt;
  return threshold;
}

void apply_smoothing(MeshStore& mesh, double threshold_degrees) {
  if (threshold_degrees > 0.0)
    smooth_below_angle(mesh, threshold_degrees);
  else
    smooth_all_edges(mesh);
}

void smooth_normals(MeshStore& mesh, const std::string& base_name, const ConfigUtil& cfg) {
  const bool settings_smoothing = cfg.smoothing();
  // The threshold setting is read only when the settings ask for smoothing.
  const double settings_threshold = settings_smoothing ? cfg.smoothing_treshhold() : 0.0;
  if (const auto threshold = smoothing_threshold(base_name, settings_smoothing, settings_threshold))
    apply_smoothing(mesh, *threshold);
}

}  // namespace quarvel
