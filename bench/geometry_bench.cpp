// Time per face of the corner ordering and the triangulation over a level's
// worth of brush faces (large maps hold 40k+ faces).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "geometry/geoutil.hpp"
#include "geometry/triangulate.hpp"

namespace {

using quarvel::Vector3D;

// Convex faces of 3..10 corners on slanted planes, corners listed clockwise
// about the normal as the brush readers collect them before ordering.
std::vector<std::vector<Vector3D>> make_faces(std::size_t count) {
  std::vector<std::vector<Vector3D>> faces;
  faces.reserve(count);
  for (std::size_t f = 0; f < count; ++f) {
    const std::size_t corners = 3 + f % 8;
    const double cx = static_cast<double>(f % 97) * 64.0, cy = static_cast<double>(f % 53) * 32.0;
    std::vector<Vector3D> face;
    for (std::size_t k = 0; k < corners; ++k) {
      const double angle = -6.283185307179586 * static_cast<double>(k) / static_cast<double>(corners);
      const double x = cx + std::round(std::cos(angle) * 48.0), y = cy + std::round(std::sin(angle) * 48.0);
      face.push_back({x, y, 0.25 * x + 0.5 * y + 16.0});
    }
    faces.push_back(std::move(face));
  }
  return faces;
}

template <class Fn>
double ns_per_face(std::size_t faces, int rounds, Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) fn();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::nano>(elapsed).count() /
         (static_cast<double>(faces) * rounds);
}

}  // namespace

int main() {
  const auto faces = make_faces(40000);
  const Vector3D normal = quarvel::normalized(Vector3D(-0.25, -0.5, 1.0));
  const int rounds = 10;

  std::size_t sink = 0;
  std::vector<std::vector<Vector3D>> ordered(faces.size());
  const double sort_ns = ns_per_face(faces.size(), rounds, [&] {
    for (std::size_t f = 0; f < faces.size(); ++f) {
      auto vs = faces[f];
      ordered[f] = quarvel::sort_vertices(vs, normal);
    }
  });
  const double tri_ns = ns_per_face(faces.size(), rounds, [&] {
    for (const auto& face : ordered) sink += quarvel::triangulate_face(face).size();
  });
  std::printf("faces: %zu (3..10 corners), rounds: %d\n", faces.size(), rounds);
  std::printf("sort_vertices:    %8.1f ns/face\n", sort_ns);
  std::printf("triangulate_face: %8.1f ns/face (%zu triangles)\n", tri_ns, sink / rounds);
  return 0;
}
