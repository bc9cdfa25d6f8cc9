#pragma once
// The pieces of the fitted faces put back into triangles with no
// T-junction: a corner a cut made may lie on the inside of an edge of a
// neighbour (or of another piece of its own face), which would show a crack
// where a renderer snaps corners to sub-pixel positions. Before any piece is
// cut into triangles, every such corner is put into the edges of the pieces
// of the same texture (compared without regard to letter case: one mesh of
// the compiler) it lies on, found through a grid of the corners the cuts
// made; each piece is then cut into triangles once, and a triangle edge
// that still passes within reach of a corner is split there.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/fit/fit_mesh.hpp"
#include "app/fit/repeat_cut.hpp"

namespace quarvel {

class WorkerPool;

// A face (or a lone triangle, or faces joined) as fitting left it: its
// outline, as the level had it (the corners the cuts did not make), and the
// pieces it was cut into (one, the triangle itself moved, when it was not
// cut).
struct FitFace {
  std::uint32_t texture = 0;
  std::uint32_t face = 0;
  std::size_t outline_begin = 0, outline_end = 0;  // into the outline positions
  std::size_t piece_begin = 0, piece_end = 0;      // into the pieces
  bool cut = false;
};

// The faces of a run of the mesh's triangles as fitting left them: their
// outlines' positions and their pieces, which the faces index.
struct FitRun {
  std::vector<FitFace> faces;
  std::vector<std::array<double, 3>> outlines;
  FitPieces pieces;
};

// Appends the triangles of the runs' faces to out, in their order. Only
// corners the cuts made are put in, and only into pieces of textures that
// were cut: T-junctions of the level itself are left to the stage that
// leaves out hidden faces. A corner put in takes the texture coordinates of
// the piece's edge at its place (the piece's own mapping, still within its
// window), and the edge's normal when both ends agree, else their
// normalised blend. Returns the corners put in. With a pool, its threads
// take the runs side by side (the triangles are the same, in the same
// order).
std::size_t triangulate_mended(const std::vector<FitRun>& runs, FitMesh& out,
                               WorkerPool* pool = nullptr);

}  // namespace quarvel
