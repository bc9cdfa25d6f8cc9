/*
 * Reads the triangle block of an .smd text into plain structures, then counts vertices, normals
 * and textures from them. The reader works on views that shrink from the front as lines and
 * numbers are taken, so the text is not copied line by line. The count relies on float arithmetic
 * and on the order of the triangles, so neither can be changed without changing its results.
 */
#include "support/smd_mesh.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

namespace quarvel::test {

namespace {

// One line without its line break, "\n" or "\r\n" (the Windows build writes
// the latter).
bool next_line(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const std::size_t end = rest.find('\n');
  line = rest.substr(0, end);
  // A text ending in a line break leaves rest empty here, so no extra empty line follows the last
  // one.
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

// The next number of a corner line (from_chars: the .smd of a large fitted
// level holds millions, and a stream reads them slowly).
bool next_number(std::string_view& fields, double& value) {
  while (!fields.empty() && (fields.front() == ' ' || fields.front() == '\t')) fields.remove_prefix(1);
  // from_chars does not skip blanks itself, hence the loop before it. A number must also end at a
  // blank or at the end of the line: "1.5x" is refused rather than read as 1.5.
  const auto [end, error] = std::from_chars(fields.data(), fields.data() + fields.size(), value);
  if (error != std::errc() || (end != fields.data() + fields.size() && *end != ' ' && *end != '\t'))
    return false;
  fields.remove_prefix(static_cast<std::size_t>(end - fields.data()));
  return true;
}

}  // namespace

// Skips everything before the "triangles" line; a text without one gives an empty list, not an
// exception.
std::vector<SmdTriangle> read_smd_triangles(std::string_view smd_text) {
  std::string_view rest = smd_text;
  std::string_view line;
  while (next_line(rest, line) && line != "triangles") {
  }
  std::vector<SmdTriangle> triangles;
  // Four lines a triangle: room for all of them at once.
  triangles.reserve(static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n')) / 4);
  while (next_line(rest, line) && line != "end") {
    SmdTriangle t;
    if (!line.ends_with(".bmp")) throw std::runtime_error("not a texture line: " + std::string(line));
    t.texture = std::string(line.substr(0, line.size() - 4));
    for (SmdCorner& c : t.corners) {
      if (!next_line(rest, line)) throw std::runtime_error("mesh ends inside a triangle");
      std::string_view fields = line;
      // Corner lines must name bone 0; the start value of -1 cannot pass for it.
      double bone = -1;
      const bool read = next_number(fields, bone) && next_number(fields, c.position[0]) &&
                        next_number(fields, c.position[1]) && next_number(fields, c.position[2]) &&
                        next_number(fields, c.normal[0]) && next_number(fields, c.normal[1]) &&
                        next_number(fields, c.normal[2]) && next_number(fields, c.u) &&
                        next_number(fields, c.v);
      if (!read || bone != 0) throw std::runtime_error("bad corner line: " + std::string(line));
    }
    triangles.push_back(std::move(t));
  }
  return triangles;
}

SmdCounts count_like_studiomdl(const std::vector<SmdTriangle>& triangles) {
  std::set<std::tuple<int, int, int>> vertices, exact_vertices;
  std::map<std::string, std::vector<std::array<float, 3>>> normals;  // per texture
  // The cosine of 2 degrees, about 0.99939. For unit normals a dot product above it means an angle
  // below 2 degrees.
  const float merge = static_cast<float>(std::cos(2.0 * 3.14159265358979323846 / 180.0));
  SmdCounts counts;
  for (const SmdTriangle& t : triangles) {
    std::string key = t.texture;
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto& known = normals[key];
    for (const SmdCorner& c : t.corners) {
      // The product is rounded to a float before it is truncated, so 12.29 gives 1229 here and
      // 1228 in exact below. Truncation goes towards zero: 0.009 and -0.009 both fall on 0.
      const auto h = [](double x) { return static_cast<int>(static_cast<float>(x) * 100.0f); };
      vertices.insert({h(c.position[0]), h(c.position[1]), h(c.position[2])});
      const auto exact = [](double x) {
        // Through a volatile: g++ 12 at -O2 vectorised the three axes of
        // this line and dropped the rounding to a float on the way.
        const volatile float read = static_cast<float>(x);
        return static_cast<int>(static_cast<double>(read) * 100.0);
      };
      exact_vertices.insert({exact(c.position[0]), exact(c.position[1]), exact(c.position[2])});
      std::array<float, 3> n{static_cast<float>(c.normal[0]), static_cast<float>(c.normal[1]),
                             static_cast<float>(c.normal[2])};
      const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (float& x : n) x /= length;
      bool merged = false;
      // Compares with the normals kept so far, which never move, so order matters: normals at 0,
      // 1.5 and 3 degrees count as two, but at 1.5, 0 and 3 as one.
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
  counts.exact_vertices = exact_vertices.size();
  // One entry of normals exists for each lower-cased texture name, so "Crate" and "CRATE" count
  // once, while a normal used under two textures counts twice.
  counts.textures = normals.size();
  return counts;
}

}  // namespace quarvel::test
