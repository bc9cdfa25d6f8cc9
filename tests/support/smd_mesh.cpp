#include "support/smd_mesh.hpp"

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace quarvel::test {

namespace {

// One line without its line break, "\n" or "\r\n" (the Windows build writes
// the latter).
bool next_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

std::vector<SmdTriangle> read_smd_triangles(std::string_view smd_text) {
  std::istringstream in{std::string(smd_text)};
  std::string line;
  while (next_line(in, line) && line != "triangles") {
  }
  std::vector<SmdTriangle> triangles;
  while (next_line(in, line) && line != "end") {
    SmdTriangle t;
    if (!line.ends_with(".bmp")) throw std::runtime_error("not a texture line: " + line);
    t.texture = line.substr(0, line.size() - 4);
    for (SmdCorner& c : t.corners) {
      if (!next_line(in, line)) throw std::runtime_error("mesh ends inside a triangle");
      std::istringstream fields(line);
      int bone = -1;
      fields >> bone >> c.position[0] >> c.position[1] >> c.position[2] >> c.normal[0] >>
          c.normal[1] >> c.normal[2] >> c.u >> c.v;
      if (!fields || bone != 0) throw std::runtime_error("bad corner line: " + line);
    }
    triangles.push_back(std::move(t));
  }
  return triangles;
}

SmdCounts count_like_studiomdl(const std::vector<SmdTriangle>& triangles) {
  std::set<std::tuple<int, int, int>> vertices;
  std::map<std::string, std::vector<std::array<float, 3>>> normals;  // per texture
  const float merge = static_cast<float>(std::cos(2.0 * 3.14159265358979323846 / 180.0));
  SmdCounts counts;
  for (const SmdTriangle& t : triangles) {
    std::string key = t.texture;
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto& known = normals[key];
    for (const SmdCorner& c : t.corners) {
      const auto h = [](double x) { return static_cast<int>(static_cast<float>(x) * 100.0f); };
      vertices.insert({h(c.position[0]), h(c.position[1]), h(c.position[2])});
      std::array<float, 3> n{static_cast<float>(c.normal[0]), static_cast<float>(c.normal[1]),
                             static_cast<float>(c.normal[2])};
      const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (float& x : n) x /= length;
      bool merged = false;
      for (const auto& m : known)
        if (m[0] * n[0] + m[1] * n[1] + m[2] * n[2] > merge) {
          merged = true;
          break;
        }
      if (!merged) {
        known.push_back(n);
        ++counts.normals;
      }
    }
  }
  counts.vertices = vertices.size();
  counts.textures = normals.size();
  return counts;
}

}  // namespace quarvel::test
