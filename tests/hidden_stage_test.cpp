/*
 * Writes small levels of axis-aligned boxes as map text, parses them with the solids records kept,
 * runs the stage that leaves out hidden faces and checks what remains. The table-driven test
 * compares the tally and the surface area with numbers worked out by hand, then has the mesh
 * survey look for hidden triangles, lost surface and T-junctions. The survey of the mesh before
 * and the list of hiding brushes have to be taken first, because the stage changes the level in
 * place. The remaining tests cover joining faces, the texture mapping of cut faces and a level
 * without the records.
 */
#include "app/hidden_stage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/parse_level.hpp"
#include "support/map_boxes.hpp"
#include "support/mesh_survey.hpp"

namespace quarvel {
namespace {

using test::BoxBounds;
using test::map_box;

// One row of the table. A face that disappears whole counts in removed, one that keeps a part of
// its surface counts in cut, and a face left untouched counts in neither.
struct HiddenCase {
  std::string name;
  std::string level;
  std::size_t removed;
  std::size_t cut;
  double area;  // of the surface left
};

// A box's surface area.
double area_of(const BoxBounds& b) {
  const double x = b.high[0] - b.low[0], y = b.high[1] - b.low[1], z = b.high[2] - b.low[2];
  return 2 * (x * y + y * z + z * x);
}

// Two 64-unit cubes, one on top of the other, that touch over the whole square at z = 64. Each has
// a surface of 24576, and kSide is 4096, the area of one face.
const BoxBounds kLower{{0, 0, 0}, {64, 64, 64}};
const BoxBounds kUpper{{0, 0, 64}, {64, 64, 128}};
const double kSide = 64.0 * 64.0;

// The expected areas are sums over whole boxes with the vanished parts taken off. In
// BoxHalfIntoWall the beam's back lies inside the wall and goes, while its four sides and the
// wall's front are cut. The 64 by 64 opening in the wall is made up for by the beam's front of the
// same size, so only the four side strips of 64 by 32 are added to the wall's area.
std::vector<HiddenCase> hidden_cases() {
  const BoxBounds wall{{0, 0, 0}, {256, 128, 256}};
  const BoxBounds beam{{96, -32, 96}, {160, 32, 160}};
  const BoxBounds left{{0, 0, 0}, {64, 64, 32}};
  // Overlaps the left box from x = 32 to 64. The end face of each lies inside the other, which
  // gives 2 removed, and the left box's top, bottom, front and back each shrink to x = 0 to 32,
  // which gives 4 cut.
  const BoxBounds right{{32, 0, 0}, {96, 64, 32}};
  // Shares only the plane x = 64 with the lower box. The two touching faces go, but the tops
  // merely meet at an edge, so neither hides a part of the other.
  const BoxBounds beside{{64, 0, 0}, {128, 64, 64}};
  const std::string lower = map_box(kLower, "CRATE");
  // 49152 in all. Taking off both touching faces leaves 40960, and taking off only one leaves
  // 45056.
  const double two_boxes = area_of(kLower) + area_of(kUpper);
  return {
      {"StackedBoxesLoseTheirTouchingFaces", test::map_world(lower + map_box(kUpper, "CRATE")), 2,
       0, two_boxes - 2 * kSide},
      {"BoxInsideBoxGoes",
       test::map_world(map_box({{0, 0, 0}, {128, 128, 128}}, "CRATE") +
                       map_box({{32, 32, 32}, {96, 96, 96}}, "CRATE")),
       6, 0, 6 * 128.0 * 128.0},
      {"BoxHalfIntoWall", test::map_world(map_box(wall, "WALL") + map_box(beam, "CRATE")), 1, 5,
       area_of(wall) + 4 * 64 * 32},
      // The upper box hides nothing: the lower box's top stays; the upper
      // box's bottom, against an opaque box, goes.
      {"MaskedBoxHidesNothing", test::map_world(lower + map_box(kUpper, "{FENCE")), 1, 0,
       two_boxes - kSide},
      {"WaterBoxHidesNothing", test::map_world(lower + map_box(kUpper, "!WATER")), 1, 0,
       two_boxes - kSide},
      {"LiquidBoxHidesNothing", test::map_world(lower + map_box(kUpper, "*LAVA")), 1, 0,
       two_boxes - kSide},
      {"BoxWithNullFaceHidesNothing",
       test::map_world(lower + map_box(kUpper, {"CRATE", "CRATE", "NULL", "CRATE", "CRATE", "CRATE"})),
       1, 0, two_boxes - 2 * kSide},
      {"BoxOfRendermode2HidesNothing",
       test::map_world(lower, test::map_entity("func_wall", "\"rendermode\" \"2\"\n",
                                               map_box(kUpper, "CRATE"))),
       1, 0, two_boxes - kSide},
      {"TriggerHidesNothing",
       test::map_world(lower, test::map_entity("trigger_once", "", map_box(kUpper, "CRATE"))), 1,
       0, two_boxes - kSide},
      {"EntityOfRendermode0Hides",
       test::map_world(lower, test::map_entity("func_wall", "\"rendermode\" \"0\"\n",
                                               map_box(kUpper, "CRATE"))),
       2, 0, two_boxes - 2 * kSide},
      // The faces in the planes both boxes share are kept once: the later
      // box's whole, the earlier one's beside it.
      {"CoplanarFlushTopsKeptOnce", test::map_world(map_box(left, "CRATE") + map_box(right, "CRATE")),
       2, 4, area_of({{0, 0, 0}, {96, 64, 32}})},
      {"FaceOnAnotherBrushsPlaneFacingTheSameWayIsKept",
       test::map_world(lower + map_box(beside, "CRATE")), 2, 0,
       area_of({{0, 0, 0}, {128, 64, 64}})},
  };
}

class HiddenStageTest : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenStageTest, LeavesOutWhatIsHiddenAndKeepsWhatIsSeen) {
  const HiddenCase& c = GetParam();
  MemoryTextures textures = MemoryTextures::all_at(64, 64);
  ParseSettings settings("level.map");
  // The stage finds hidden faces from these records; without them it counts no faces and leaves
  // the mesh alone, as the last test shows.
  settings.keep_solids = true;
  Level level = parse_map(c.level, textures, settings);
  const std::vector<test::SurveyTriangle> before = test::survey_triangles(level.mesh);
  // Built from the untouched level, so that the checks below measure the result against the
  // brushes as they were parsed.
  const test::HidingBrushes solids(level);

  const HiddenTally tally = leave_out_hidden_faces(level);
  const std::vector<test::SurveyTriangle> after = test::survey_triangles(level.mesh);
  EXPECT_EQ(tally.removed, c.removed);
  EXPECT_EQ(tally.cut, c.cut);
  EXPECT_EQ(tally.triangles_before, before.size());
  EXPECT_EQ(tally.triangles_after, after.size());
  // The area is summed from triangles in floating point, hence a tolerance instead of equality.
  EXPECT_NEAR(test::surface_area(after), c.area, 1e-6);
  EXPECT_EQ(test::hidden_triangles(after, solids), 0u);
  // Removing too much would pass the check for hidden triangles, so this one looks for surface
  // that was there before and is gone now.
  EXPECT_EQ(test::uncovered_points(before, after, solids), 0u);
  EXPECT_EQ(test::t_junctions(after), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HiddenStageTest, ::testing::ValuesIn(hidden_cases()),
                         [](const ::testing::TestParamInfo<HiddenCase>& tested) {
                           // GoogleTest needs these names to be unique and free of spaces and
                           // punctuation, so a new row must follow the same style.
                           return tested.param.name;
                         });

// The boxes' sides lie in one plane with one mapping two by two: joined,
// the two boxes are drawn as one.
TEST(HiddenStage, StackedBoxesAreDrawnAsOneBoxOfTwelveTriangles) {
  MemoryTextures textures = MemoryTextures::all_at(64, 64);
  ParseSettings settings("level.map");
  settings.keep_solids = true;
  Level level = parse_map(
      test::map_world(map_box(kLower, "CRATE") + map_box(kUpper, "CRATE")), textures, settings);
  // The two boxes start with 12 faces and 24 triangles. Two faces go, and the eight sides join
  // into four, which leaves six rectangles of two triangles and four corners each: 12 triangles
  // and 24 corners.
  const HiddenTally tally = leave_out_hidden_faces(level);
  EXPECT_EQ(tally.faces, 12u);
  EXPECT_EQ(level.mesh.allfaces.size(), 12u);
  // Only the corners of the outlines kept are left: none in the middle of
  // a side.
  EXPECT_EQ(level.mesh.allpolypoints.size(), 24u);
  // z = 64 is the seam between the boxes; a corner left there would lie in the middle of a joined
  // side.
  for (const MeshCorner& corner : level.mesh.allpolypoints) EXPECT_NE(corner.v[2], 64.0);
  // Joined sides are not counted as cut; they show only in the number of triangles saved.
  EXPECT_EQ(hidden_tally_text(tally),
            "Hidden faces: 2 of 12 faces left out, 0 cut to their visible part; 12 triangles fewer");
}

// A cut face keeps its own texture mapping: each new corner has the texture
// coordinate the face's projection gives its position.
TEST(HiddenStage, CutFaceCornersKeepTheFacesMapping) {
  MemoryTextures textures = MemoryTextures::all_at(64, 64);
  ParseSettings settings("level.map");
  settings.keep_solids = true;
  const BoxBounds wall{{0, 0, 0}, {256, 128, 256}};
  const BoxBounds beam{{96, -32, 96}, {160, 32, 160}};
  Level level = parse_map(test::map_world(map_box(wall, "WALL") + map_box(beam, "CRATE")),
                               textures, settings);
  // The wall's front (y = 0) before: its corners (0, 0, 0), (256, 0, 0)
  // and (0, 0, 256) give its mapping.
  const auto on_front = [&](const MeshCorner& corner) {
    // Goes by the normal alone, so the beam's front at y = -32 is picked up by the loop below too
    // and has to fit the same formula.
    return level.mesh.normals[corner.n] == Vector3D(0, -1, 0);
  };
  // Several faces meet at each corner of the wall with coordinates of their own, so the position
  // alone would not tell which corner is meant.
  const auto before_at = [&](double x, double z) {
    for (const MeshCorner& corner : level.mesh.allpolypoints)
      if (corner.v == Vector3D(x, 0, z) && on_front(corner)) return corner.t;
    // An ASSERT cannot be used in a lambda that returns a value; this marks the test as failed and
    // lets it go on with a zero vector.
    ADD_FAILURE() << "no corner at " << x << ", " << z;
    return Vector3D();
  };
  // These three have to be read before the stage runs, since it rewrites the corners they are
  // looked up in.
  const Vector3D t0 = before_at(0, 0);
  const Vector3D tx = before_at(256, 0) - t0;
  const Vector3D tz = before_at(0, 256) - t0;
  leave_out_hidden_faces(level);
  std::size_t checked = 0;
  for (const MeshCorner& corner : level.mesh.allpolypoints) {
    if (!on_front(corner)) continue;
    // The mapping is linear across the face, so the steps along x and z are scaled by the share of
    // the wall's 256 units. The opening's corner at x = 96, z = 160 gets t0 + 0.375 tx + 0.625 tz.
    const Vector3D expected = t0 + tx * (corner.v[0] / 256.0) + tz * (corner.v[2] / 256.0);
    EXPECT_NEAR(corner.t[0], expected[0], 1e-9) << corner.v[0] << " " << corner.v[2];
    EXPECT_NEAR(corner.t[1], expected[1], 1e-9) << corner.v[0] << " " << corner.v[2];
    ++checked;
  }
  // Keeps the test from passing when the loop found next to nothing to compare.
  EXPECT_GE(checked, 8u);
}

// No settings are passed here, so the parser keeps no solids records. The touching faces then
// stay, and the mesh still has its 24 triangles, two for each of the 12 faces.
TEST(HiddenStage, LevelWithoutSolidsRecordsIsLeftAsItIs) {
  MemoryTextures textures = MemoryTextures::all_at(64, 64);
  Level level =
      parse_map(test::map_world(map_box(kLower, "CRATE") + map_box(kUpper, "CRATE")), textures);
  const HiddenTally tally = remove_hidden_faces(level);
  EXPECT_EQ(tally.faces, 0u);
  EXPECT_EQ(level.mesh.allfaces.size(), 24u);
}

}  // namespace
}  // namespace quarvel
