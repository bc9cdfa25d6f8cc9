#include "app/fit/store_report.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/fit/studiomdl_report.hpp"

namespace quarvel {
namespace {

// A store of 61 triangles over textures that differ in letter case only, a
// chrome one and one of unknown size, with texture coordinates inside and
// outside the compiler's range, normals a degree apart and corners shared
// between triangles of one texture and of different ones; reported a few
// triangles at a time, it must give the texts of the report on the whole
// mesh copy, with every limit passed.
TEST(StoreReport, PartByPartGivesTheReportOfTheWholeMesh) {
  MeshStore store;
  const char* names[] = {"CRATE", "crate", "CHROME_A", "UNSIZED", "Crate"};
  std::uint32_t state = 7;
  const auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
  for (int t = 0; t < 61; ++t) {
    const MeshIndex texture = store.texture_index(names[next() % 5]);
    const double tilt = 0.017 * static_cast<double>(next() % 4);
    const double turn = 0.3 * static_cast<double>(next() % 3);
    const MeshIndex normal = store.add_normal(Vector3D(tilt, turn, 1.0));
    MeshIndex corners[3];
    for (MeshIndex& c : corners) {
      // Corners shared with earlier triangles, of this texture or another,
      // as a face's triangles share its corners.
      if (t > 0 && next() % 3 == 0) {
        c = static_cast<MeshIndex>(next() % store.allpolypoints.size());
        continue;
      }
      const Vector3D position(next() % 9 * 8.0, next() % 9 * 8.0, next() % 3 * 0.004);
      const Vector3D uv((next() % 40) / 10.0 - 1.5, (next() % 40) / 10.0 - 1.5, 0.0);
      c = store.add_corner(position, uv, normal);
    }
    store.add_triangle(corners[0], corners[1], corners[2], texture);
  }
  StudiomdlLimits limits;
  limits.vertices_per_model = 10;
  limits.normals_per_model = 3;
  limits.triangles_per_model = 20;
  limits.textures_per_model = 2;
  limits.textures_per_mdl = 2;
  limits.skin_bytes = 3000;
  limits.skins_per_mdl = 5000;

  for (const bool obj_axes : {false, true}) {
    const FitMesh whole = fit_mesh_from(store, obj_axes);
    const StoreTextures table = store_textures(store);
    ASSERT_EQ(table.mesh.textures, whole.textures);
    std::vector<TextureSize> sizes;
    for (const std::string& name : table.mesh.textures)
      sizes.push_back(name == "UNSIZED" ? TextureSize{} : TextureSize{64, 32, name == "CHROME_A"});

    std::vector<std::uint32_t> all;
    for (std::uint32_t t = 0; t < whole.triangle_count(); ++t) all.push_back(t);
    ReportContext context{"props", whole, sizes, limits, 2.0, false, {}, {}};
    const std::vector<std::string> expected =
        studiomdl_report(context, {{"props", {"props_ref"}, {all}, {}, {}}});
    ASSERT_GE(expected.size(), 7u) << "every limit should be passed";
    for (const std::size_t part : {1u, 7u, 61u, 4096u})
      EXPECT_EQ(store_report(store, table, obj_axes, sizes, "props", "props_ref", limits, 2.0, {}, part),
                expected)
          << "parts of " << part << (obj_axes ? ", OBJ axes" : "");
  }
}

}  // namespace
}  // namespace quarvel
