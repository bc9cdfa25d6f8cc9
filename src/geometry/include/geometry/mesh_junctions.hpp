#pragma once
// The T-junctions of a mesh mended: each corner position lying on the inside
// of a triangle's edge becomes a corner of that triangle, which is cut again
// into triangles with it.

#include <cstddef>

#include "geometry/mesh_store.hpp"

namespace quarvel {

class WorkerPool;

// A corner is put only into the edges of triangles of its own texture group
// (names without regard to letter case), the mesh the compiler makes of them.
// Returns the number of triangles added. A new corner takes the texture
// coordinate of the edge at its place, and the edge's normal record when
// both ends hold one (else the normalised blend of theirs). With a pool,
// the corners are looked for on its threads.
std::size_t mend_t_junctions(MeshStore& mesh, WorkerPool* pool = nullptr);

}  // namespace quarvel
