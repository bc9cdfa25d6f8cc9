#pragma once
// <base>_placement.map: a point entity per model written from a level's
// brush entities, at the model's origin in level coordinates, so that the
// text pasted into the level shows every model where its brushes were.

#include <string>
#include <vector>

namespace quarvel {

struct PlacedModel {
  std::string model_name;  // <model_name>.mdl
  std::string origin;      // "x y z", $origin's
};

// The entities' text, one per model: the class, "model" "models/<name>.mdl"
// and "origin".
std::string placement_text(const std::vector<PlacedModel>& models, const std::string& classname);

}  // namespace quarvel
