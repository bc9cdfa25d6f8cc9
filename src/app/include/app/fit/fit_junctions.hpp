#pragma once
// The pieces of the fitted faces put back into triangles with no
// T-junction: a corner a cut made on a face's outline lies on the inside of
// the edge its neighbour shares, which would show a crack where a renderer
// snaps corners to sub-pixel positions. Before any piece is cut into
// triangles, every such corner is put into the pieces of each face of the
// same texture (compared without regard to letter case: one mesh of the
// compiler) that shares that outline edge; each piece is then cut into
// triangles once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/fit/fit_mesh.hpp"
#include "app/fit/repeat_cut.hpp"

namespace quarvel {

// A face (or a lone triangle) as fitting left it: its outline, as the level
// had it, and the pieces it was cut into (one, the triangle itself moved,
// when it was not cut).
struct FitFace {
  std::uint32_t texture = 0;
  std::uint32_t face = 0;
  std::size_t outline_begin = 0, outline_end = 0;  // into the outline positions
  std::size_t piece_begin = 0, piece_end = 0;      // into the pieces
  bool cut = false;
};

// Appends the triangles of the faces to out, in their order. Only corners
// the cuts made are put in: T-junctions of the level itself are left to the
// stage that leaves out hidden faces. A corner put in takes the texture
// coordinates of the piece's edge at its place (the piece's own mapping,
// still within its window), and the edge's normal when both ends agree,
// else their normalised blend. Returns the corners put in.
std::size_t triangulate_mended(const std::vector<FitFace>& faces,
                               const std::vector<std::array<double, 3>>& outlines,
                               const FitPieces& pieces, FitMesh& out);

}  // namespace quarvel
