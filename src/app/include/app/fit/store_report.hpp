#pragma once
// The studiomdl report on the mesh as it was read, taken from the mesh store
// a part at a time: the counts, the skins and the share of squeezed
// triangles need every triangle once, in writing order, but no copy of the
// whole mesh beside the store.

#include <cstddef>
#include <string>
#include <vector>

#include "app/fit/compiler_count.hpp"
#include "app/fit/fit_mesh.hpp"
#include "app/fit/studiomdl_limits.hpp"
#include "app/fit/texture_skins.hpp"
#include "geometry/mesh_store.hpp"

namespace quarvel {

// The report on the whole store written as one model, base_name.smd, in
// model_name.mdl: the same texts as studiomdl_report on fit_mesh_from's mesh.
// sizes are per texture of table.mesh; origin is $origin's x y z.
std::vector<std::string> store_report(const MeshStore& store, const StoreTextures& table,
                                      bool obj_axes, const std::vector<TextureSize>& sizes,
                                      const std::string& model_name, const std::string& base_name,
                                      const StudiomdlLimits& limits, double scale,
                                      const OriginShift& origin = {},
                                      std::size_t part_triangles = 1024);

}  // namespace quarvel
