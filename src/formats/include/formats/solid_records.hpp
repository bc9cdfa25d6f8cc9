#pragma once
// What a brush-format reader keeps, when asked, for leaving out the faces
// that other brushes hide: every brush's planes and whether its own faces
// would let it hide anything, and where each face taken in lies in the mesh.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "geometry/hidden_faces.hpp"
#include "geometry/mesh_store.hpp"

namespace quarvel {

struct SolidBrushRecord {
  std::vector<SolidPlane> planes;  // every plane of the brush, tool faces' too
  bool faces_opaque = true;        // no face of it a tool face, masked or liquid
  std::uint32_t entity = 0;        // into SolidRecords::entity_drawn_solid
};

// A face taken in: its corners are [first_corner, first_corner + corners)
// of the mesh, in the face's winding, and its triangles
// [first_triangle, first_triangle + triangles).
struct SolidFaceRecord {
  std::uint32_t brush = 0;  // into SolidRecords::brushes
  Vector3D normal;          // outward
  MeshIndex first_corner = 0;
  MeshIndex corners = 0;
  std::size_t first_triangle = 0;
  std::size_t triangles = 0;
};

struct SolidRecords {
  std::vector<SolidBrushRecord> brushes;  // file order
  std::vector<SolidFaceRecord> faces;     // the order taken in
  // Per entity (0: the world), whether it is drawn solid.
  std::vector<bool> entity_drawn_solid{true};
};

// A face that another one behind it can be seen through, or that is not
// drawn at all: a tool face, a masked texture ("{"), water or another
// liquid ("!", "*").
bool see_through_texture(std::string_view name);

// "0", or empty (the editors' default), with any spaces around it.
bool rendermode_is_normal(std::string_view value);

// An entity is drawn solid unless its rendermode is other than 0 or it is a
// trigger.
template <class Properties>
bool entity_drawn_solid(std::string_view classname, const Properties& properties) {
  if (classname.starts_with("trigger_")) return false;
  const auto mode = properties.find("rendermode");
  if (mode == properties.end()) return true;
  return rendermode_is_normal(mode->second);
}

}  // namespace quarvel
