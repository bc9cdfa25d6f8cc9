#pragma once
// Reads back a written .smd mesh for end-to-end checks: its triangles with
// the texture and the three corner lines' numbers, and counts as the model
// compiler makes them (a plain, slow count kept apart from the program's own).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::test {

struct SmdCorner {
  std::array<double, 3> position{};
  std::array<double, 3> normal{};
  double u = 0, v = 0;
};

struct SmdTriangle {
  std::string texture;  // without ".bmp"
  std::array<SmdCorner, 3> corners;
};

// The triangles between "triangles" and "end"; throws std::runtime_error on
// a malformed block.
std::vector<SmdTriangle> read_smd_triangles(std::string_view smd_text);

struct SmdCounts {
  std::size_t vertices = 0;  // positions as floats, (int)(x * 100) per axis
  // The same with the exact product truncated, as the 32-bit x87 compiler
  // computes it (12.29 as a float is 12.2899999: 1228).
  std::size_t exact_vertices = 0;
  std::size_t normals = 0;   // first earlier normal of the texture within 2 degrees
  std::size_t textures = 0;  // names without regard to case
};
SmdCounts count_like_studiomdl(const std::vector<SmdTriangle>& triangles);

}  // namespace quarvel::test
