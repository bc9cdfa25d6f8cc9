#pragma once
// A mesh made anew from the outlines of its faces, with its T-junctions
// mended on the way: each corner position lying on the inside of an outline's
// edge becomes a corner of that outline, which is then cut into triangles
// once, with it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/mesh_store.hpp"
#include "geometry/t_junctions.hpp"
#include "geometry/vector3d.hpp"

namespace quarvel {

class WorkerPool;

// A convex polygon of the mesh's corners in its winding, with the
// triangles it is cut into as it stands (none: it is still to be cut).
struct MeshOutline {
  std::size_t first_corner = 0;  // into MeshOutlines::corners
  std::size_t corners = 0;
  MeshIndex texture = 0;
  std::size_t first_triangle = 0;  // into MeshOutlines::triangles
  std::size_t triangles = 0;
  Vector3D winding;  // the direction from which it runs counter-clockwise
};

struct MeshOutlines {
  std::vector<MeshIndex> corners;
  std::vector<MeshTriangle> triangles;
  std::vector<MeshOutline> outlines;
};

enum class Mending { none, t_junctions };

// mesh.allfaces made anew from the outlines, in their order: each outline's
// own triangles, or its cut into triangles (triangulate_convex) when it has
// none. With Mending::t_junctions, every corner position of the outline's
// texture group (names without regard to letter case: the compiler makes one
// mesh of them) that lies on the inside of one of its edges is put into that
// edge first, and an outline that got one is cut anew. A corner is put only
// into edges of its own group: a corner on another texture's edge makes no
// crack in any mesh. A new corner takes the texture coordinate of the edge at
// its place, and the edge's normal record when both ends hold one (else the
// normalised blend of theirs). Every outline is looked at once, against the
// corners of all of them, which a cut puts no new position among. With a
// pool, the outlines are looked at on its threads and taken in in their
// order: the mesh does not depend on the threads. Returns the corners put in.
std::size_t cut_outlines(MeshStore& mesh, const MeshOutlines& outlines, Mending mending,
                         WorkerPool* pool = nullptr);

// Texture index → texture group, for the names and for indices up to
// textures (a mesh built without names, a test's, has a group for each).
std::vector<std::uint32_t> texture_groups(const std::vector<std::string>& names,
                                          std::size_t textures);

// The corner positions of the outlines by texture group, made apart from
// them (as cut_outlines with Mending::t_junctions makes them): every
// outline's corners' positions in the group of its texture.
struct OutlineCorners {
  std::vector<std::uint32_t> group_of;  // texture_groups
  CornerIndex index;
};

// cut_outlines with Mending::t_junctions against corners made beforehand.
std::size_t cut_outlines(MeshStore& mesh, const MeshOutlines& outlines,
                         const OutlineCorners& corners, WorkerPool* pool = nullptr);

}  // namespace quarvel
