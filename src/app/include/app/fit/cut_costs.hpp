#pragma once
// Where the triangles that cutting added went: the textures whose cuts
// added the most, for the run's log.

#include <cstddef>
#include <string>
#include <vector>

#include "app/fit/fit_mesh.hpp"

namespace quarvel {

// "Cuts added the most triangles to <name> (1,234), <name> (56), ...": at
// most `most` textures with triangles added, the most first (ties in the
// order first met), each named by its first spelling; empty when cuts
// added none. added: per case-insensitive texture of the mesh.
std::string costliest_textures(const FitMesh& mesh, const std::vector<long long>& added,
                               std::size_t most = 5);

}  // namespace quarvel
