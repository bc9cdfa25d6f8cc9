#pragma once
// The texture coordinates made fit for the compiler's clamp: every triangle
// moved by whole repeats into its texture's window, and cut along repeat
// lines where its span does not allow that; the T-junctions the cuts leave
// mended.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/fit/fit_mesh.hpp"
#include "app/fit/studiomdl_limits.hpp"
#include "app/fit/texture_skins.hpp"

namespace quarvel {

class WorkerPool;

struct FittedCoordinates {
  FitMesh mesh;  // the triangles in their order, each cut one replaced by its pieces
  long long added_triangles = 0;
  // Per case-insensitive texture: the triangles its cuts added.
  std::vector<long long> added_by_texture;
  // Case-insensitive textures whose single repeat is over the skin budget;
  // their triangles are left as they are.
  std::vector<std::uint32_t> unfittable;
  // Per case-insensitive texture: triangles spanning too many repeats to
  // cut (kMostPiecesPerTriangle), left as they are.
  std::vector<std::size_t> left_whole;
};

// sizes: per texture of the mesh (texture_sizes). Chrome textures and those
// of unknown size are left alone; those of one colour are never cut.
// With a pool, its threads share the putting together of the pieces. The
// mesh is taken by value: the fitted one is written into its corners' room
// once they are cut into pieces (pages already touched, which fresh room
// would first fault in).
FittedCoordinates fit_coordinates(FitMesh mesh, const std::vector<TextureSize>& sizes,
                                  const StudiomdlLimits& limits, WorkerPool* pool = nullptr);

}  // namespace quarvel
