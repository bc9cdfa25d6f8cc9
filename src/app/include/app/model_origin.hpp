#pragma once
// Where a model's origin lies. The compiler subtracts $origin's x y z from
// every position of the mesh before it scales it, so the positions are
// written as the level has them and the origin goes into the .qc alone: the
// level's origin (the --offset as typed), the centre of the model's bounds,
// the centre of their bottom face, or the centre of an ORIGIN brush among
// the model's brushes (which wins over the setting). --offset is added to
// any of them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/mesh_store.hpp"
#include "geometry/vector3d.hpp"

namespace quarvel {

enum class OriginPlace { level, center, bottom };

// The setting's word ("level", "center", "bottom", as written); nothing for
// any other text.
std::optional<OriginPlace> origin_place_named(std::string_view word);
const char* origin_place_word(OriginPlace place);

// The box around some positions.
struct Bounds {
  Vector3D low;
  Vector3D high;
  Vector3D centre() const;
  Vector3D bottom_centre() const;  // the centre of the face at low z
  // Takes in a position.
  void take(const Vector3D& p);
  bool empty = true;
};

// The bounds of the corners of a mesh's triangles as the .smd has them
// (obj_axes: the y-up mesh turned as the writer turns it).
Bounds written_bounds(const MeshStore& mesh, bool obj_axes);

// The $origin line's x y z and the numbers the compiler reads from them.
struct ModelOrigin {
  std::string text;                 // "x y z", single spaces
  std::array<double, 3> point{};    // the point of the level that becomes the model's origin
};

// offset: --offset's three texts as typed ("0" each without it).
// origin_brush: the centre of the model's ORIGIN brush, when it has one.
// At the level's origin the offset is written as typed; elsewhere each
// coordinate is offset plus the place, written as the shortest text that
// reads back as that number.
ModelOrigin model_origin(OriginPlace place, const std::optional<Vector3D>& origin_brush,
                         const Bounds& bounds, const std::vector<std::string>& offset);

class ConfigUtil;
class MeshStore;

// The origin of the model made of the mesh, by the settings and the centre
// of the model's ORIGIN brush, when it has one.
ModelOrigin model_origin_of(const MeshStore& mesh, bool obj_axes, const ConfigUtil& cfg,
                            const std::optional<Vector3D>& origin_brush);

}  // namespace quarvel
