#include "app/fit/store_report.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/fit/compiler_count.hpp"
#include "app/fit/studiomdl_report.hpp"
#include "geometry/position_bits.hpp"

namespace quarvel {

std::vector<std::string> store_report(const MeshStore& store, const StoreTextures& table,
                                      bool obj_axes, const std::vector<TextureSize>& sizes,
                                      const std::string& model_name, const std::string& base_name,
                                      const StudiomdlLimits& limits, double scale,
                                      const OriginShift& origin, std::size_t part_triangles) {
  CompilerCount counts(table.mesh, limits, scale, origin);
  // A brush's corner is a corner of three faces or more.
  counts.expect_vertices(store.allpolypoints.size() / 4);
  SkinSpans skins(table.mesh, sizes, limits);
  SqueezedCount squeezed;
  FitMesh part = table.mesh.empty_copy();
  const std::size_t count = store.allfaces.size();
  const std::size_t step = std::max<std::size_t>(part_triangles, 1);
  part.corners.reserve(3 * std::min(step, count));
  part.texture_of.reserve(std::min(step, count));
  part.face_of.reserve(std::min(step, count));
  // Counting a position or a normal again changes no count. The triangles of
  // a face share its corners, and its corners share its normal record: each
  // store corner is counted once per texture key, and a normal record once
  // for a run of corners of one key.
  constexpr std::uint32_t kNotCounted = UINT32_MAX;
  std::vector<std::uint32_t> counted_with(store.allpolypoints.size(), kNotCounted);
  // Positions are counted whatever their texture: positions counted lately
  // are not counted again.
  RecentPositions<bool, 10> counted_positions;
  MeshIndex last_normal = kNotCounted;
  std::uint32_t last_normal_key = kNotCounted;
  for (std::size_t begin = 0; begin < count; begin += step) {
    part.truncate(0);
    append_store_triangles(store, table, obj_axes, begin, std::min(count, begin + step), part);
    for (std::size_t t = 0; t < part.triangle_count(); ++t) {
      const FitCorner* corners = part.triangle(t);
      const std::uint32_t texture = part.texture_of[t];
      const std::uint32_t key = part.texture_key[texture];
      const MeshTriangle& stored = store.allfaces[begin + t];
      for (int k = 0; k < 3; ++k) {
        const MeshIndex index = stored.corners[k];
        if (counted_with[index] == key) continue;
        counted_with[index] = key;
        const PositionBits position = PositionBits::of(corners[k].position.data());
        if (counted_positions.find(position) == nullptr) {
          counted_positions.keep(position);
          counts.add_vertex(corners[k]);
        }
        const MeshIndex normal = store.allpolypoints[index].n;
        if (normal == last_normal && key == last_normal_key) continue;
        last_normal = normal;
        last_normal_key = key;
        counts.add_normal(corners[k], key);
      }
      counts.add_triangle_of(key);
      skins.take(corners, key);
      squeezed.take(corners, sizes[texture], limits);
    }
  }
  ReportContext context{model_name, table.mesh, sizes, limits, scale, false, {}, squeezed, origin};
  const ReportedMdl whole{model_name, {base_name}, {{}}, {counts.counts()}, skins.estimates()};
  return studiomdl_report(context, {whole});
}

}  // namespace quarvel
