#pragma once
// Builds the plain mesh records of the studiomdl fitting stage by hand:
//
//   quarvel::test::FitMeshBuilder b;
//   b.triangle("CRATE", {corner(0, 0, 0, 0, 0), corner(64, 0, 0, 1, 0), corner(0, 64, 0, 0, 1)});
//   const quarvel::FitMesh& mesh = b.mesh;
//
// Texture names are registered as the readers would meet them; each call of
// face() starts a new face, triangle() continues the current one.

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/fit/fit_mesh.hpp"
#include "support/mesh_survey.hpp"

namespace quarvel::test {

inline FitCorner corner(double x, double y, double z, double u, double v,
                        std::array<double, 3> normal = {0, 0, 1}) {
  FitCorner c{};
  c.position = {x, y, z};
  c.normal = normal;
  c.u = u;
  c.v = v;
  return c;
}

struct FitMeshBuilder {
  FitMesh mesh;
  std::unordered_map<std::string, std::uint32_t> keys;
  std::uint32_t face_number = 0;

  std::uint32_t texture(const std::string& name) {
    for (std::size_t i = 0; i < mesh.textures.size(); ++i)
      if (mesh.textures[i] == name) return static_cast<std::uint32_t>(i);
    mesh.textures.push_back(name);
    const auto key = keys.emplace(texture_key_text(name), static_cast<std::uint32_t>(keys.size()));
    mesh.texture_key.push_back(key.first->second);
    mesh.key_count = keys.size();
    return static_cast<std::uint32_t>(mesh.textures.size() - 1);
  }
  void face() { ++face_number; }
  void triangle(const std::string& name, const std::array<FitCorner, 3>& c) {
    mesh.add_triangle(c[0], c[1], c[2], texture(name), face_number);
  }
};

// The mesh's triangles as the surveys of mesh_survey.hpp take them.
inline std::vector<SurveyTriangle> fit_survey(const FitMesh& mesh) {
  std::vector<SurveyTriangle> survey;
  survey.reserve(mesh.triangle_count());
  for (std::size_t t = 0; t < mesh.triangle_count(); ++t) {
    const FitCorner* c = mesh.triangle(t);
    SurveyTriangle s;
    for (int i = 0; i < 3; ++i)
      s.corners[i] = Vector3D(c[i].position[0], c[i].position[1], c[i].position[2]);
    s.texture = mesh.textures[mesh.texture_of[t]];
    survey.push_back(std::move(s));
  }
  return survey;
}

}  // namespace quarvel::test
