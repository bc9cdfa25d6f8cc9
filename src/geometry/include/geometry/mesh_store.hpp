#pragma once
// The mesh of a conversion: corners, normals and triangles in contiguous
// arrays that refer to each other by index. Identity is the index: two
// corners are one corner only when they have one index, and corners that
// hold one normal record (the corners of one MAP face, OBJ corners naming one
// normal line) hold one normal index, which the smoothing stage tells apart
// from merely equal normals. Nothing is allocated per corner or per
// triangle, so a mesh of millions of corners is cheap to build and to drop.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geometry/vector3d.hpp"

namespace quarvel {

using MeshIndex = std::uint32_t;

// One mesh corner.
struct MeshCorner {
  Vector3D v;   // position
  Vector3D t;   // texture coordinate: [0] u, [1] v
  MeshIndex n;  // its normal, an index into MeshStore::normals
};

// One textured triangle: three corner indices and a texture index.
struct MeshTriangle {
  std::array<MeshIndex, 3> corners;
  MeshIndex texture;
};

// Position (exact value) → the normal indices of the corners there, in
// corner order, repetitions kept.
using NormalMap = std::unordered_map<Vector3D, std::vector<MeshIndex>, Vector3DHash>;

// The normal records of a mesh.
using NormalRecords = std::vector<Vector3D>;

class MeshStore {
 public:
  // Every corner once, in registration order.
  std::vector<MeshCorner> allpolypoints;
  // The normal records the corners refer to.
  NormalRecords normals;
  // The triangles in reading order.
  std::vector<MeshTriangle> allfaces;
  // Texture names by index, exactly as given, in the order first given.
  std::vector<std::string> texture_names;

  MeshIndex add_normal(const Vector3D& normal);
  MeshIndex add_corner(const Vector3D& position, const Vector3D& texture_coordinate,
                       MeshIndex normal);
  void add_triangle(MeshIndex a, MeshIndex b, MeshIndex c, MeshIndex texture);
  // Room for the mesh of a level of this many bytes of text, so that the
  // arrays seldom move while they fill. The guess is generous: room never
  // written to is address space only, not memory in use.
  void reserve_for_text(std::size_t bytes);
  // The index of an exact name (letter case significant), added when new.
  MeshIndex texture_index(std::string_view name);

  const Vector3D& normal_of(const MeshCorner& corner) const { return normals[corner.n]; }
  const MeshCorner& corner(const MeshTriangle& triangle, int k) const {
    return allpolypoints[triangle.corners[k]];
  }
  const std::string& texture_of(const MeshTriangle& triangle) const {
    return texture_names[triangle.texture];
  }

  // The position index of the smoothing stage, built on request.
  NormalMap vn_map() const;

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
      return std::hash<std::string_view>{}(name);
    }
  };
  std::unordered_map<std::string, MeshIndex, NameHash, std::equal_to<>> texture_lookup_;
  MeshIndex last_texture_ = 0;  // consecutive faces mostly share their texture
};

}  // namespace quarvel
