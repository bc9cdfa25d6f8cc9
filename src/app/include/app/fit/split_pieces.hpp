#pragma once
// Splitting a mesh into pieces the compiler takes, and the pieces into .mdl
// files. A piece is one model ($body line): within the vertex, normal,
// triangle and texture limits of one model, counted as the compiler counts
// them. A .mdl holds at most 100 textures, a budget of skins and 32 pieces.
//
// When the mesh passes a limit, its textures are grouped for the .mdl files
// (by where they are used, so that one .mdl shows one part of the level),
// and each group's faces are taken in a spatial order (a Z-order curve over
// their centres) and filled into pieces, whole faces at a time, so that
// neighbours share a piece. A face too large for a piece of its own is
// spread over several triangle by triangle. A mesh (or group) that fits one
// piece stays in file order.

#include <cstdint>
#include <vector>

#include "app/fit/compiler_count.hpp"
#include "app/fit/fit_mesh.hpp"
#include "app/fit/studiomdl_limits.hpp"
#include "app/fit/texture_skins.hpp"

namespace quarvel {

struct MdlPlan {
  std::vector<TriangleList> pieces;  // triangles of each piece in writing order
  std::vector<ModelCounts> counts;   // of each piece, as the compiler will count it
};

class WorkerPool;

// skins: per case-insensitive texture over the whole mesh (estimate_skins);
// the skin each reaches counts against the .mdl's budget. Positions are
// counted less $origin (origin), then scaled. The pool's threads, when
// there is one, read the corners as the compiler will; the pieces are the
// same without.
std::vector<MdlPlan> split_for_studiomdl(const FitMesh& mesh, const std::vector<SkinEstimate>& skins,
                                         const StudiomdlLimits& limits, double scale,
                                         const OriginShift& origin = {},
                                         WorkerPool* pool = nullptr);

}  // namespace quarvel
