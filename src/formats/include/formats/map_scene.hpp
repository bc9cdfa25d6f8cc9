#pragma once
// The scene records of a .map level: entities with their keys and brushes,
// each brush a face per plane (tool-textured faces included).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/map_faces.hpp"

namespace quarvel::map {

// One brush: a face per plane, in plane order, tool-textured faces included.
struct Brush {
  std::vector<Face> faces;
};

struct Entity {
  std::string classname;  // empty without a "classname" key
  std::unordered_map<std::string, std::string> properties;  // a later key replaces
  std::vector<std::shared_ptr<const Brush>> brushes;        // file order
};

}  // namespace quarvel::map
