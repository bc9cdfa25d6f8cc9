#pragma once
// The T-junctions that cuts leave mended: a corner made by a cut may lie on
// the inside of an uncut neighbour's edge, which then shows a crack where a
// renderer snaps corners to sub-pixel positions. Each such corner becomes a
// corner of that triangle, which is cut again into triangles with it.

#include <cstddef>

#include "app/fit/fit_mesh.hpp"

namespace quarvel {

// Only corners that the cuts made (positions that before, the mesh as it
// was read, does not hold) are put in: T-junctions of the level itself are
// left to the stage that leaves out hidden faces. Returns the triangles
// added. A new corner takes the texture coordinates
// of the triangle's edge at its place (the triangle's own mapping, so it is
// still within the triangle's window), and the edge's normal when both ends
// agree, else their normalised blend; the pieces keep the triangle's
// texture and face, in its place in the order.
std::size_t mend_fit_junctions(FitMesh& mesh, const FitMesh& before);

}  // namespace quarvel
