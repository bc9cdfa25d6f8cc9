// The sample levels fitted for studiomdl as a run fits them, hidden faces
// left out first: the cuts put (up to slivers) no corner on the inside of
// an edge of the same texture that was not there before, cover the same
// surface, leave every corner within the compiler's clamp range, and do
// the same with threads sharing the work (as do the choice of repeated
// pictures, the skins' estimate and the splitting into pieces).

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/fit/fit_coordinates.hpp"
#include "app/fit/fit_mesh.hpp"
#include "app/fit/repeated_pictures.hpp"
#include "app/fit/split_pieces.hpp"
#include "app/fit/texture_skins.hpp"
#include "app/hidden_stage.hpp"
#include "geometry/t_junctions.hpp"
#include "platform/errors.hpp"
#include "platform/worker_pool.hpp"
#include "support/bmp_fixture.hpp"
#include "support/fit_mesh_builder.hpp"
#include "support/mesh_survey.hpp"
#include "support/samples.hpp"

namespace quarvel::test {
namespace {

double area(const SurveyTriangle& t) { return 0.5 * mag(cross(t.corners[1] - t.corners[0], t.corners[2] - t.corners[0])); }

// The surface of each texture.
std::map<std::string, double> areas(const std::vector<SurveyTriangle>& mesh) {
  std::map<std::string, double> by_texture;
  for (const SurveyTriangle& t : mesh) by_texture[t.texture] += area(t);
  return by_texture;
}

// The length of each texture's triangle edges.
std::map<std::string, double> edge_lengths(const std::vector<SurveyTriangle>& mesh) {
  std::map<std::string, double> by_texture;
  for (const SurveyTriangle& t : mesh)
    for (int k = 0; k < 3; ++k) by_texture[t.texture] += mag(t.corners[(k + 1) % 3] - t.corners[k]);
  return by_texture;
}

// What the survey may still find beyond the level's own T-junctions: a few,
// and a share of the fitted triangles. Where a cut line passes a hair from
// a corner, pieces are slivers and a few corners of neighbouring slivers
// end up just within reach of an edge, as the hidden-face survey allows
// too.
constexpr double kResidualJunctions = 0.004;
constexpr double kFewSlivers = 4;

class FitSample : public ::testing::TestWithParam<std::string> {};

TEST_P(FitSample, CutsAddNoTJunctionAndKeepTheSurface) {
  if (!samples_present(samples_dir() / GetParam())) return;
  // Pictures of 64 × 64 texels: most faces of a level span a few repeats.
  MemoryTextures textures = MemoryTextures::all_at(64, 64);
  Level level;
  try {
    level = parse_brush_sample(GetParam(), file_bytes(samples_dir() / GetParam()), textures, true);
  } catch (const QuarvelError&) {
    return;  // the reader's tests cover the levels that cannot be read
  }
  leave_out_hidden_faces(level);
  const FitMesh read = fit_mesh_from(level.mesh, false);
  const std::vector<TextureSize> sizes = texture_sizes(
      read, [](const std::string&) { return std::optional<std::pair<int, int>>({64, 64}); });
  const StudiomdlLimits limits;
  const FittedCoordinates fitted = fit_coordinates(read, sizes, limits);
  const std::vector<SurveyTriangle> before = fit_survey(read);
  const std::vector<SurveyTriangle> after = fit_survey(fitted.mesh);
  const std::size_t junctions_before = t_junctions(before);
  const std::size_t junctions_after = t_junctions(after);
  std::cout << "[ counts   ] " << GetParam() << ": " << before.size() << " triangles, "
            << after.size() << " fitted; T-junctions " << junctions_before << " before, "
            << junctions_after << " after\n";
  EXPECT_LE(junctions_after, junctions_before + kFewSlivers + after.size() * kResidualJunctions);

  // Corners put in lie within reach of an edge, not on it exactly, and
  // slivers thinner than that reach may be left out: the surface may change
  // by that reach along the texture's edges.
  const std::map<std::string, double> surface_before = areas(before);
  const std::map<std::string, double> edges_before = edge_lengths(before);
  for (const auto& [texture, surface] : areas(after))
    EXPECT_NEAR(surface, surface_before.at(texture),
                1e-9 * surface + kJunctionReach * edges_before.at(texture))
        << texture;
  EXPECT_EQ(areas(after).size(), surface_before.size());

  // Every fitted corner lies within the compiler's clamp range (chrome's
  // too: the compiler clamps them before it draws chrome from the normals),
  // but for those of triangles reported as spanning too many repeats to cut.
  std::size_t left_whole = 0;
  for (const std::size_t n : fitted.left_whole) left_whole += n;
  std::size_t outside = 0;
  for (const FitCorner& c : fitted.mesh.corners) {
    const auto within = [&](double x) { return x >= limits.clamp_low && x <= limits.clamp_high; };
    if (!within(c.u) || !within(c.v)) ++outside;
  }
  EXPECT_LE(outside, 3 * left_whole);

  // Threads sharing the work give the same triangles in the same order,
  // read from the level and fitted.
  WorkerPool pool(4);
  const auto same_corners_of = [](const FitMesh& a, const FitMesh& b) {
    if (a.corners.size() != b.corners.size()) return false;
    for (std::size_t i = 0; i < a.corners.size(); ++i) {
      const FitCorner& x = a.corners[i];
      const FitCorner& y = b.corners[i];
      if (!(x.position == y.position && x.normal == y.normal && x.u == y.u && x.v == y.v))
        return false;
    }
    return true;
  };
  const FitMesh read_shared = fit_mesh_from(level.mesh, false, &pool);
  EXPECT_TRUE(read_shared.texture_of == read.texture_of && read_shared.face_of == read.face_of);
  EXPECT_TRUE(same_corners_of(read_shared, read));
  const FitMesh shared = fit_coordinates(read, sizes, limits, &pool).mesh;
  ASSERT_EQ(shared.triangle_count(), fitted.mesh.triangle_count());
  EXPECT_TRUE(shared.texture_of == fitted.mesh.texture_of && shared.face_of == fitted.mesh.face_of);
  EXPECT_TRUE(same_corners_of(shared, fitted.mesh));

  // The same repetitions of the pictures, which the threads choose in parts.
  const std::string picture = striped_bmp(64, 64, 2);
  const PictureBytes pictures = [&](const std::string& name) -> std::optional<std::string> {
    if (name.find('_') != std::string::npos) return std::nullopt;  // no repeated picture yet
    return picture;
  };
  FitMesh serial_mesh = read, shared_mesh = read;
  std::vector<TextureSize> serial_sizes = sizes, shared_sizes = sizes;
  const RepeatedPictures serial = repeat_pictures(serial_mesh, serial_sizes, pictures, limits);
  const RepeatedPictures by_threads =
      repeat_pictures(shared_mesh, shared_sizes, pictures, limits, &pool);
  EXPECT_EQ(by_threads.new_names, serial.new_names);
  EXPECT_EQ(shared_mesh.textures, serial_mesh.textures);

  // And the same skins, and the same pieces with the same counts.
  TriangleList every(fitted.mesh.triangle_count());
  for (std::size_t t = 0; t < every.size(); ++t) every[t] = static_cast<std::uint32_t>(t);
  const std::vector<SkinEstimate> skins = estimate_skins(fitted.mesh, every, sizes, limits);
  const std::vector<SkinEstimate> skins_shared =
      estimate_skins(fitted.mesh, every, sizes, limits, &pool);
  ASSERT_EQ(skins_shared.size(), skins.size());
  for (std::size_t key = 0; key < skins.size(); ++key) {
    const SkinEstimate& a = skins_shared[key];
    const SkinEstimate& b = skins[key];
    EXPECT_TRUE(a.used == b.used && a.reached == b.reached && a.at_least == b.at_least &&
                a.least_width == b.least_width && a.least_height == b.least_height)
        << key;
  }
  const std::vector<MdlPlan> plan = split_for_studiomdl(fitted.mesh, skins, limits, 1.0);
  const std::vector<MdlPlan> plan_shared =
      split_for_studiomdl(fitted.mesh, skins, limits, 1.0, {}, &pool);
  ASSERT_EQ(plan_shared.size(), plan.size());
  for (std::size_t m = 0; m < plan.size(); ++m) {
    EXPECT_TRUE(plan_shared[m].pieces == plan[m].pieces) << m;
    ASSERT_EQ(plan_shared[m].counts.size(), plan[m].counts.size());
    for (std::size_t p = 0; p < plan[m].counts.size(); ++p) {
      const ModelCounts& a = plan_shared[m].counts[p];
      const ModelCounts& b = plan[m].counts[p];
      EXPECT_TRUE(a.vertices == b.vertices && a.normals == b.normals &&
                  a.triangles == b.triangles && a.textures == b.textures)
          << m << " " << p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, FitSample, ::testing::ValuesIn(brush_samples()),
                         [](const ::testing::TestParamInfo<std::string>& tested) {
                           return sample_test_name(tested.param);
                         });

}  // namespace
}  // namespace quarvel::test
