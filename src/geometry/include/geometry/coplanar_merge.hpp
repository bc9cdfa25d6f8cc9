#pragma once
// Outlines of one texture lying side by side in one plane joined into fewer
// convex ones, as map compilers merge the faces of a node: a floor of many
// brushes becomes a few large outlines, with fewer triangles and no corner
// in the middle of it for the T-junction mending to put into neighbours.

#include <cstddef>

#include "geometry/mesh_junctions.hpp"
#include "geometry/mesh_store.hpp"

namespace quarvel {

class WorkerPool;

// Joins outlines that share an edge (its ends within kOnPlane, run in
// opposite directions), have one texture index, lie in one
// plane, face the same way, hold one normal record at all of their corners
// (records of one normal, outline to outline) and follow one texture
// mapping (every corner's coordinates within kSameMapping of the affine map
// of the outline joined into), while the union stays convex: greedily, in
// the outlines' order, in rounds until no two join. A joined outline keeps
// the place of the first of its outlines, its corners appended to the
// corners, and has no triangles of its own (it is still to be cut); the
// outlines joined into it are left with neither corners nor triangles.
// Corners on straight runs of a joined outline are dropped, every other
// corner keeps its record. Outlines in different planes are joined apart,
// on the pool's threads with one; the joins do not depend on them.
// Returns the number of outlines joined into others.
std::size_t merge_coplanar(const MeshStore& mesh, MeshOutlines& outlines,
                           WorkerPool* pool = nullptr);

// Texture coordinates this close count as one mapping: far below a texel of
// any texture, far above rounding.
inline constexpr double kSameMapping = 1e-6;

}  // namespace quarvel
