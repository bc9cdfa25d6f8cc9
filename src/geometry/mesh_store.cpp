#include "geometry/mesh_store.hpp"

#include <limits>

#include "platform/errors.hpp"

namespace quarvel {

namespace {

// Indices are 32 bits wide: a level of four billion corners would need far
// more memory than the mesh itself, but the count is still checked.
template <class Records>
MeshIndex next_index(const Records& records, const char* what) {
  if (records.size() >= std::numeric_limits<MeshIndex>::max())
    throw QuarvelError(std::string("The mesh has more ") + what + " than a model can hold");
  return static_cast<MeshIndex>(records.size());
}

}  // namespace

MeshIndex MeshStore::add_normal(const Vector3D& normal) {
  const MeshIndex index = next_index(normals, "normals");
  normals.push_back(normal);
  return index;
}

MeshIndex MeshStore::add_corner(const Vector3D& position, const Vector3D& texture_coordinate,
                                MeshIndex normal) {
  const MeshIndex index = next_index(allpolypoints, "corners");
  allpolypoints.push_back(MeshCorner{position, texture_coordinate, normal});
  return index;
}

void MeshStore::add_triangle(MeshIndex a, MeshIndex b, MeshIndex c, MeshIndex texture) {
  next_index(allfaces, "triangles");
  allfaces.push_back(MeshTriangle{{a, b, c}, texture});
}

void MeshStore::reserve_for_text(std::size_t bytes) {
  // A plane or polygon line of some 25 bytes and more gives a few corners.
  allpolypoints.reserve(bytes / 8);
  allfaces.reserve(bytes / 16);
  normals.reserve(bytes / 16);
}

MeshIndex MeshStore::texture_index(std::string_view name) {
  if (last_texture_ < texture_names.size() && texture_names[last_texture_] == name) return last_texture_;
  if (const auto hit = texture_lookup_.find(name); hit != texture_lookup_.end())
    return last_texture_ = hit->second;
  const MeshIndex index = next_index(texture_names, "textures");
  texture_names.emplace_back(name);
  texture_lookup_.emplace(texture_names.back(), index);
  return last_texture_ = index;
}

NormalMap MeshStore::vn_map() const {
  NormalMap map;
  for (const MeshCorner& corner : allpolypoints) map[corner.v].push_back(corner.n);
  return map;
}

}  // namespace quarvel
