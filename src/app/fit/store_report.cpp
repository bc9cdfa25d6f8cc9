#include "app/fit/store_report.hpp"

#include <algorithm>

#include "app/fit/compiler_count.hpp"
#include "app/fit/studiomdl_report.hpp"

namespace quarvel {

std::vector<std::string> store_report(const MeshStore& store, const StoreTextures& table,
                                      bool obj_axes, const std::vector<TextureSize>& sizes,
                                      const std::string& model_name, const std::string& base_name,
                                      const StudiomdlLimits& limits, double scale,
                                      std::size_t part_triangles) {
  CompilerCount counts(table.mesh, limits, scale);
  SkinSpans skins(table.mesh, sizes, limits);
  SqueezedCount squeezed;
  FitMesh part = table.mesh.empty_copy();
  const std::size_t count = store.allfaces.size();
  const std::size_t step = std::max<std::size_t>(part_triangles, 1);
  part.corners.reserve(3 * std::min(step, count));
  part.texture_of.reserve(std::min(step, count));
  part.face_of.reserve(std::min(step, count));
  for (std::size_t begin = 0; begin < count; begin += step) {
    part.truncate(0);
    append_store_triangles(store, table, obj_axes, begin, std::min(count, begin + step), part);
    for (std::size_t t = 0; t < part.triangle_count(); ++t) {
      const FitCorner* corners = part.triangle(t);
      const std::uint32_t texture = part.texture_of[t];
      counts.add_corners(corners, part.texture_key[texture]);
      skins.take(corners, part.texture_key[texture]);
      squeezed.take(corners, sizes[texture], limits);
    }
  }
  ReportContext context{model_name, table.mesh, sizes, limits, scale, false, {}, squeezed};
  const ReportedMdl whole{model_name, {base_name}, {{}}, {counts.counts()}, skins.estimates()};
  return studiomdl_report(context, {whole});
}

}  // namespace quarvel
