#pragma once
// Axis-aligned box brushes as .map text, for fixtures of touching and
// overlapping brushes.

#include <array>
#include <string>

namespace quarvel::test {

struct BoxBounds {
  double low[3];
  double high[3];
};

// One texture name per face: top, bottom, +x, -x, +y, -y.
using BoxTextures = std::array<std::string, 6>;

// The brush block of a box; each face's three points run clockwise as seen
// from outside (Valve 220 form).
std::string map_box(const BoxBounds& box, const BoxTextures& textures);
std::string map_box(const BoxBounds& box, const std::string& texture);

// The worldspawn around the brushes, then the other entities' text.
std::string map_world(const std::string& brushes, const std::string& entities = {});

// An entity of the class with the key lines (each "\"key\" \"value\"\n") and brushes.
std::string map_entity(const std::string& classname, const std::string& keys,
                       const std::string& brushes);

}  // namespace quarvel::test
