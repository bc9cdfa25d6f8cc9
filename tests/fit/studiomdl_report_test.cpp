/*
 * Compares the messages studiomdl_report gives for small hand-built meshes with their exact
 * wording and order. The report helper wraps a mesh, its texture sizes and the limits in a context
 * and hands over the whole mesh as one piece of one .mdl. The tests go from a mesh that stays
 * silent to one that passes several lowered limits, and end with a model name that is too long.
 */
#include "app/fit/studiomdl_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fit_mesh_builder.hpp"

namespace quarvel {
namespace {

using test::corner;

std::vector<std::string> report(const FitMesh& mesh, const std::vector<TextureSize>& sizes,
                                const StudiomdlLimits& limits, bool fitted,
                                const std::string& model = "crate") {
  ReportContext context{model, mesh, sizes, limits, 1.0, fitted, {}, {}};
  // The piece lists triangle indices, so listing them all makes the counts in the messages those
  // of the whole mesh.
  std::vector<std::uint32_t> all;
  for (std::uint32_t t = 0; t < mesh.triangle_count(); ++t) all.push_back(t);
  return studiomdl_report(context, {{model, {model}, {all}, {}, {}}});
}

TEST(StudiomdlReport, CountsWithThousandsSeparators) {
  // Zero must still give a digit, and 999 is the last value without a comma.
  EXPECT_EQ(count_text(0), "0");
  EXPECT_EQ(count_text(999), "999");
  EXPECT_EQ(count_text(17673), "17,673");
  EXPECT_EQ(count_text(16777216), "16,777,216");
}

TEST(StudiomdlReport, NothingWhenWithinEveryLimit) {
  test::FitMeshBuilder b;
  // The u values -1 and 2 lie exactly on the ends of the accepted range, so this fails if either
  // end becomes exclusive.
  b.triangle("CRATE", {corner(0, 0, 0, -1, 0), corner(64, 0, 0, 2, 0), corner(0, 64, 0, 0.5, 2)});
  EXPECT_EQ(report(b.mesh, {{64, 64}}, StudiomdlLimits{}, false), std::vector<std::string>{});
}

TEST(StudiomdlReport, EveryLimitPassedWithItsWayOut) {
  // The skin and name limits keep their defaults, which BIG and the long name pass on their own.
  StudiomdlLimits limits;
  limits.vertices_per_model = 2;
  limits.normals_per_model = 1;
  limits.triangles_per_model = 1;
  limits.textures_per_mdl = 1;
  test::FitMeshBuilder b;
  // Positions shared between triangles count once: three here, none new from BIG and two from the
  // last triangle make 5. No corner names a normal, yet 3 are expected, as many as there are
  // textures.
  b.triangle("CRATE", {corner(0, 0, 0, 0, 0), corner(64, 0, 0, 1, 0), corner(0, 64, 0, 0, 1)});
  // A 512 x 512 picture spanning 2 repeats: no moving makes its skin fit.
  b.triangle("BIG", {corner(0, 0, 0, 0, 0), corner(64, 0, 0, 2, 0), corner(0, 64, 0, 0, 3.5)});
  // 60 characters and ".bmp" make 64, one over the limit.
  b.triangle(std::string(60, 'n'), {corner(0, 0, 0, 0, 0), corner(1, 0, 0, 0, 0), corner(0, 1, 0, 0, 0)});
  // Sizes follow the order in which the textures first appear in the mesh.
  const std::vector<TextureSize> sizes{{64, 64}, {512, 512}, {16, 16}};
  const std::vector<std::string> expected{
      "crate has 5 vertices; studiomdl takes at most 2 per model. Use --fit_studiomdl to split it.",
      "crate has 3 normals; studiomdl takes at most 1 per model. Use --fit_studiomdl to split it.",
      "crate has 3 triangles; studiomdl takes at most 1 per model. Use --fit_studiomdl to split it.",
      "Texture BIG (512 x 512) needs a skin of at least 1,024 x 1,023 in crate.mdl; studiomdl "
      "takes at most 307,200 bytes per skin. Use --fit_studiomdl to fit it.",
      "crate uses 3 textures; studiomdl takes at most 1 per .mdl file. Use --fit_studiomdl to "
      "split it into several .mdl files.",
      "1 of 3 triangles of crate (33.3%) have texture coordinates outside [-1, 2]: the Half-Life "
      "SDK's studiomdl clamps them, so their textures will be drawn squeezed. Use --fit_studiomdl "
      "to move and cut them. Compilers that tile texture coordinates (Sven Co-op's) need no "
      "fitting.",
      "Texture name " + std::string(60, 'n') +
          ".bmp has 64 characters; studiomdl takes at most 63. Rename the texture.",
      "Model name " + std::string(61, 'm') +
          ".mdl has 65 characters; studiomdl takes at most 63. Use a shorter --outputname.",
  };
  std::vector<std::string> got = report(b.mesh, sizes, limits, false);
  // The model name is checked on a mesh of its own below; the rest here.
  EXPECT_EQ(got, std::vector<std::string>(expected.begin(), expected.end() - 1));

  // With default limits only the name is left to report: 61 characters and ".mdl" make 65, and the
  // message stays even when fitted is true.
  test::FitMeshBuilder plain;
  plain.triangle("CRATE", {corner(0, 0, 0, 0, 0), corner(64, 0, 0, 1, 0), corner(0, 64, 0, 0, 1)});
  EXPECT_EQ(report(plain.mesh, {{64, 64}}, StudiomdlLimits{}, true, std::string(61, 'm')),
            std::vector<std::string>{expected.back()});
}

}  // namespace
}  // namespace quarvel
