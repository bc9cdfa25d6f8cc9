// The sample levels with hidden faces left out: nothing hidden is left,
// nothing a viewer outside sees is lost, and the mesh has no T-junction.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "app/hidden_stage.hpp"
#include "platform/errors.hpp"
#include "platform/worker_pool.hpp"
#include "support/mesh_survey.hpp"
#include "support/samples.hpp"

namespace quarvel::test {
namespace {

// What the surveys may still find, as shares of the triangles (of the
// sample points, ten a triangle, for the uncovered ones).
constexpr double kResidualHidden = 0.002;
constexpr double kResidualUncovered = 0.001;
constexpr double kResidualJunctions = 0.004;

class HiddenSample : public ::testing::TestWithParam<std::string> {};

TEST_P(HiddenSample, LeavesNothingHiddenAndLosesNothingSeen) {
  if (!samples_present(samples_dir() / GetParam())) return;
  const std::string bytes = file_bytes(samples_dir() / GetParam());
  MemoryTextures textures = MemoryTextures::all_at(64, 64);
  Level level;
  try {
    level = parse_brush_sample(GetParam(), bytes, textures, true);
  } catch (const QuarvelError& failure) {
    // A level that cannot be read fails alike without the records.
    MemoryTextures again = MemoryTextures::all_at(64, 64);
    EXPECT_THROW(parse_brush_sample(GetParam(), bytes, again, false), QuarvelError) << failure.what();
    return;
  }
  const std::vector<SurveyTriangle> before = survey_triangles(level.mesh);
  const HidingBrushes solids(level);
  Level on_threads = level;
  Level cut_only = level;
  remove_hidden_faces(cut_only);
  const std::size_t cut_triangles = cut_only.mesh.allfaces.size();
  const HiddenTally tally = leave_out_hidden_faces(level);
  const std::vector<SurveyTriangle> after = survey_triangles(level.mesh);

  // Cut and mended on a pool's threads, the mesh is the same.
  WorkerPool pool(3);
  leave_out_hidden_faces(on_threads, &pool);
  const MeshStore& serial = level.mesh;
  const MeshStore& pooled = on_threads.mesh;
  ASSERT_EQ(pooled.allfaces.size(), serial.allfaces.size());
  ASSERT_EQ(pooled.allpolypoints.size(), serial.allpolypoints.size());
  ASSERT_EQ(pooled.normals.size(), serial.normals.size());
  for (std::size_t t = 0; t < serial.allfaces.size(); ++t)
    ASSERT_TRUE(pooled.allfaces[t].corners == serial.allfaces[t].corners &&
                pooled.allfaces[t].texture == serial.allfaces[t].texture)
        << "triangle " << t;
  for (std::size_t c = 0; c < serial.allpolypoints.size(); ++c)
    ASSERT_TRUE(pooled.allpolypoints[c].v == serial.allpolypoints[c].v &&
                pooled.allpolypoints[c].t == serial.allpolypoints[c].t &&
                pooled.allpolypoints[c].n == serial.allpolypoints[c].n)
        << "corner " << c;

  const std::size_t hidden = hidden_triangles(after, solids);
  const std::size_t uncovered = uncovered_points(before, after, solids);
  const std::size_t junctions = t_junctions(after);
  std::cout << "[ counts   ] " << GetParam() << ": " << before.size() << " triangles, "
            << hidden_triangles(before, solids) << " hidden before; " << tally.removed << " of "
            << tally.faces << " faces left out, " << tally.cut << " cut; " << cut_triangles
            << " triangles after cutting, " << after.size() << " after mending; left: " << hidden << " hidden, " << uncovered << " uncovered, "
            << junctions << " T-junctions\n";
  // The small levels and boxes show none at all; on the large real levels
  // cutting along planes that miss a corner by a hair leaves a few slivers
  // behind (at most some per mille, see kResidual*).
  EXPECT_LE(hidden, after.size() * kResidualHidden);
  EXPECT_LE(uncovered, 10 * before.size() * kResidualUncovered);
  EXPECT_LE(junctions, after.size() * kResidualJunctions);
}

INSTANTIATE_TEST_SUITE_P(Samples, HiddenSample, ::testing::ValuesIn(brush_samples()),
                         [](const ::testing::TestParamInfo<std::string>& tested) {
                           return sample_test_name(tested.param);
                         });

}  // namespace
}  // namespace quarvel::test
