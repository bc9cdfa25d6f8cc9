#include "app/smoothing.hpp"

#include <regex>
#include <unordered_map>

#include "app/configutil.hpp"
#include "platform/errors.hpp"
#include "geometry/geoutil_normals.hpp"
#include "app/stages.hpp"

namespace quarvel {

namespace {

const std::vector<NormalRef>& normals_at(const ReaderResult& reader, const Vector3D& position) {
  const auto it = reader.vn_map.find(position);
  // Every corner's position is registered with its normal; a miss means the
  // reader result is inconsistent.
  if (it == reader.vn_map.end())
    throw std::logic_error("No normals registered at a corner's position");
  return it->second;
}

void smooth_all_edges(ReaderResult& reader) {
  std::unordered_map<Vector3D, Vector3D, Vector3DHash> averages;
  for (const PolyPointRef& corner : reader.allpolypoints) {
    auto it = averages.find(corner->v);
    if (it == averages.end())
      it = averages.emplace(corner->v, average_normals(normals_at(reader, corner->v))).first;
    corner->n = make_normal(it->second);
  }
}

void smooth_below_angle(ReaderResult& reader, double threshold_degrees) {
  const double threshold = deg2rad(threshold_degrees);
  std::unordered_map<Vector3D, NormalClusters, Vector3DHash> clusters;
  for (const PolyPointRef& corner : reader.allpolypoints) {
    auto it = clusters.find(corner->v);
    if (it == clusters.end()) {
      // Clustering consumes its list; the reader's own list stays as read.
      std::vector<NormalRef> normals = normals_at(reader, corner->v);
      it = clusters.emplace(corner->v, average_near_normals(normals, threshold)).first;
    }
    const auto entry = it->second.find(*corner->n);
    if (entry == it->second.end())
      throw std::logic_error("A corner's normal is missing from the normals of its position");
    corner->n = make_normal(entry->second);
  }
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
  static const std::regex suffix("_smooth([0-9]{0,3})$", std::regex::ECMAScript | std::regex::icase);
  std::smatch m;
  if (std::regex_search(base_name, m, suffix)) {
    on = true;
    threshold = m[1].length() == 0 ? 0.0 : static_cast<double>(std::stoi(m[1].str()));
  }
  if (!on) return std::nullopt;
  return threshold;
}

void apply_smoothing(ReaderResult& reader, double threshold_degrees) {
  if (threshold_degrees > 0.0)
    smooth_below_angle(reader, threshold_degrees);
  else
    smooth_all_edges(reader);
}

void smooth_normals(ReaderResult& reader, const std::string& base_name, const ConfigUtil& cfg) {
  const bool settings_smoothing = cfg.smoothing();
  // The threshold setting is read only when the settings ask for smoothing.
  const double settings_threshold = settings_smoothing ? cfg.smoothing_treshhold() : 0.0;
  if (const auto threshold = smoothing_threshold(base_name, settings_smoothing, settings_threshold))
    apply_smoothing(reader, *threshold);
}

}  // namespace quarvel
