/*
 * Writes brushes and entity blocks as strings that nest by concatenation: map_box gives a finished
 * brush, which map_entity and map_world set after the keys of their block. Coordinates go out at
 * the stream's default six significant digits, so 1234.5678 is written as 1234.57.
 */
#include "support/map_boxes.hpp"

#include <sstream>

namespace quarvel::test {

namespace {

struct Point {
  double x, y, z;
};

std::string plane_line(Point a, Point b, Point c, const std::string& texture, const char* axes) {
  std::ostringstream line;
  for (const Point& p : {a, b, c}) line << "( " << p.x << ' ' << p.y << ' ' << p.z << " ) ";
  line << texture << ' ' << axes << " 0 1 1\n";
  return line.str();
}

}  // namespace

std::string map_box(const BoxBounds& box, const BoxTextures& textures) {
  const double x0 = box.low[0], y0 = box.low[1], z0 = box.low[2];
  const double x1 = box.high[0], y1 = box.high[1], z1 = box.high[2];
  // Both axes must lie in the plane of the face, as an axis along its normal would not vary across
  // it; opposite sides can therefore share one pair.
  const char* flat = "[ 1 0 0 0 ] [ 0 -1 0 0 ]";
  const char* along_x = "[ 0 1 0 0 ] [ 0 0 -1 0 ]";
  const char* along_y = "[ 1 0 0 0 ] [ 0 0 -1 0 ]";
  // The top face's points run along +x, then -y, so (b - a) x (c - a) points down into the box.
  // Swapping two points would turn the plane around.
  return "{\n" + plane_line({x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, textures[0], flat) +
         plane_line({x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, textures[1], flat) +
         plane_line({x1, y1, z1}, {x1, y1, z0}, {x1, y0, z0}, textures[2], along_x) +
         plane_line({x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}, textures[3], along_x) +
         plane_line({x1, y1, z1}, {x0, y1, z1}, {x0, y1, z0}, textures[4], along_y) +
         plane_line({x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, textures[5], along_y) + "}\n";
}

std::string map_box(const BoxBounds& box, const std::string& texture) {
  return map_box(box, BoxTextures{texture, texture, texture, texture, texture, texture});
}

std::string map_world(const std::string& brushes, const std::string& entities) {
  return "{\n\"classname\" \"worldspawn\"\n" + brushes + "}\n" + entities;
}

std::string map_entity(const std::string& classname, const std::string& keys,
                       const std::string& brushes) {
  return "{\n\"classname\" \"" + classname + "\"\n" + keys + brushes + "}\n";
}

}  // namespace quarvel::test
