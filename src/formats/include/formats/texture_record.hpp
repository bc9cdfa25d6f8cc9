#pragma once
// The texture of one brush face as the brush formats store it: the name, the
// projection axes with their shifts, rotation and scales, and the image's
// size once it is known.

#include <array>
#include <string>

namespace quarvel {

struct TextureRecord {
  std::string name;
  std::array<double, 3> rightaxis{0.0, 0.0, 0.0};
  double shiftx = 0.0;
  std::array<double, 3> downaxis{0.0, 0.0, 0.0};
  double shifty = 0.0;
  double angle = 0.0;
  double scalex = 0.0;
  double scaley = 0.0;
  int width = 0;
  int height = 0;
};

}  // namespace quarvel
