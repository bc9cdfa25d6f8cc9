#pragma once
// Steps of the smoothing stage, separate from the settings object so that the
// decision and the two kinds of smoothing can be used on their own.

#include <optional>
#include <string>

#include "geometry/mesh_store.hpp"

namespace quarvel {

// The threshold in degrees when smoothing is asked for, nothing otherwise.
// settings_threshold counts only when settings_smoothing is true; a base name
// ending in "_smooth" (any case) and up to three digits turns smoothing on
// with those digits as the threshold (0 without digits).
std::optional<double> smoothing_threshold(const std::string& base_name, bool settings_smoothing,
                                          double settings_threshold);

// Threshold 0 or below: every corner gets the average of all normals at its
// position. Above 0: only normals within the threshold (degrees) of each
// other are averaged. Each corner gets a new normal record of its own; the
// position index (vn_map) is built here, only when smoothing runs.
void apply_smoothing(MeshStore& mesh, double threshold_degrees);

}  // namespace quarvel
