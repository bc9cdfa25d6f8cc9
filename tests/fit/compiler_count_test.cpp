#include "app/fit/compiler_count.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "support/fit_mesh_builder.hpp"

namespace quarvel {
namespace {

using test::corner;

std::array<double, 3> tilted(double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  return {std::sin(r), 0.0, std::cos(r)};
}

ModelCounts count_all(const FitMesh& mesh, double scale = 1.0) {
  std::vector<std::uint32_t> all;
  for (std::uint32_t t = 0; t < mesh.triangle_count(); ++t) all.push_back(t);
  return count_model(mesh, all, StudiomdlLimits{}, scale);
}

TEST(CompilerCount, VerticesByPositionTruncatedToHundredths) {
  struct Case {
    double a, b;  // x of two corners; the third corner is far away
    double scale;
    std::size_t vertices;
  };
  const std::vector<Case> cases{
      {1.001, 1.005, 1, 2},    // 0.004 apart, one hundredth: one vertex (+ the far one)
      {1.009, 1.011, 1, 3},    // 0.002 apart across a hundredth: two
      {-1.001, -1.009, 1, 2},  // truncated toward zero
      {1.0041, 1.0059, 1, 2},
      {1.0041, 1.0059, 10, 3},  // $scale applies before the truncation
      {2.0000004, 2.0, 1, 2},   // the same six-digit text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " x" << c.scale);
    test::FitMeshBuilder b;
    // Texture coordinates and normals play no part.
    b.triangle("A", {corner(c.a, 0, 0, 0, 0), corner(c.b, 0, 0, 5, 5, {1, 0, 0}),
                     corner(50, 50, 50, 0, 0)});
    EXPECT_EQ(count_all(b.mesh, c.scale).vertices, c.vertices);
  }
}

TEST(CompilerCount, VerticesCountedLessTheOriginBeforeTheScale) {
  struct Case {
    double a, b;  // x of two corners; the third corner is far away
    double scale;
    OriginShift origin;
    std::size_t vertices;
  };
  const std::vector<Case> cases{
      {0.995, 1.005, 1, {0, 0, 0}, 3},   // hundredths 99 and 100
      {0.995, 1.005, 1, {1, 0, 0}, 2},   // -0.005 and 0.005 both truncate to 0
      {0.995, 1.005, 1, {0, 1, 0}, 3},   // another axis
      {-0.005, 0.005, 1, {-1, 0, 0}, 3},  // 0.995 and 1.005
      // Less the origin, then scaled: (x - 0.5) * 2 gives 0.002 and 0.008, one
      // hundredth; scaled first, 2x - 0.5 would give 0.502 and 0.508.
      {0.501, 0.504, 2, {0.5, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " x" << c.scale << " less "
                                    << c.origin[0] << " " << c.origin[1]);
    test::FitMeshBuilder b;
    b.triangle("A", {corner(c.a, 0, 0, 0, 0), corner(c.b, 0, 0, 0, 0), corner(50, 50, 50, 0, 0)});
    std::vector<std::uint32_t> all{0};
    EXPECT_EQ(count_model(b.mesh, all, StudiomdlLimits{}, c.scale, c.origin).vertices,
              c.vertices);
  }
}

TEST(CompilerCount, HundredthsByTheFloatProductAndByTheExactProduct) {
  // Hand-counted: 12.29 as a float is 12.28999996185; times 100 that is
  // 1228.99999618, which rounds to the float 1229 but truncates to 1228.
  struct Case {
    double x;
    std::int32_t rounded, exact;
  };
  const std::vector<Case> cases{
      {12.29, 1229, 1228},     // 12.2899999619
      {1.15, 115, 114},        // 1.14999997616
      {100.07, 10007, 10006},  // 100.069999695
      {-0.29, -29, -28},       // -0.289999991655, truncated toward zero
      {1005.85, 100585, 100584},  // 1005.849975586
      {12.25, 1225, 1225},     // held exactly
      {0.5, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(hundredths_of_float_product(as_read(c.x)), c.rounded);
    EXPECT_EQ(hundredths_of_exact_product(as_read(c.x)), c.exact);
  }
}

TEST(CompilerCount, FittedPiecesCountTheLargerOfBothRules) {
  struct Case {
    double a, b;  // x of two corners; the third corner is far away
    std::size_t by_float, by_both;
  };
  const std::vector<Case> cases{
      {12.29, 12.2999, 2, 3},   // 1229 and 1229 by the float product, 1228 and 1229 exactly
      {12.29, 12.2899, 3, 3},   // 1229 and 1228, or 1228 and 1228: the larger is 3
      {1.15, 1.14, 3, 3},       // 115 and 114, or 114 and 113
      {-0.29, -0.2999, 2, 3},   // -29 and -29, or -28 and -29
      {12.25, 12.2501, 2, 2},   // the same by either
  };
  StudiomdlLimits two;
  two.vertices_per_model = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    test::FitMeshBuilder b;
    b.triangle("A", {corner(c.a, 0, 0, 0, 0), corner(c.b, 0, 0, 0, 0), corner(50, 50, 50, 0, 0)});
    EXPECT_EQ(count_model(b.mesh, {0}, two, 1.0, {}, VertexRules::FloatProduct).vertices, c.by_float);
    EXPECT_EQ(count_model(b.mesh, {0}, two, 1.0, {}, VertexRules::BothProducts).vertices, c.by_both);
    CompilerCount count(b.mesh, two, 1.0, {}, VertexRules::BothProducts);
    count.add_triangle(0);
    EXPECT_EQ(count.within(two), c.by_both <= 2);
    count.clear();
    EXPECT_EQ(count.counts().vertices, 0u);
  }
}

TEST(CompilerCount, NormalsMergedWithinTwoDegreesPerTexture) {
  struct Case {
    double second;            // degrees from the first normal
    const char* second_texture;
    std::size_t normals;
  };
  const std::vector<Case> cases{
      {1.9, "A", 1},
      {1.9, "a", 1},  // textures compared without regard to case
      {1.9, "B", 2},
      {2.1, "A", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.second << " " << c.second_texture);
    test::FitMeshBuilder b;
    const auto n = tilted(0);
    b.triangle("A", {corner(0, 0, 0, 0, 0, n), corner(1, 0, 0, 0, 0, n), corner(0, 1, 0, 0, 0, n)});
    const auto m = tilted(c.second);
    b.triangle(c.second_texture,
               {corner(0, 0, 0, 0, 0, m), corner(1, 0, 0, 0, 0, m), corner(0, 1, 0, 0, 0, m)});
    const ModelCounts counts = count_all(b.mesh);
    EXPECT_EQ(counts.normals, c.normals);
    EXPECT_EQ(counts.vertices, 3u);
    EXPECT_EQ(counts.triangles, 2u);
    EXPECT_EQ(counts.textures, c.second_texture == std::string("B") ? 2u : 1u);
  }
}

TEST(CompilerCount, NormalsMergeIntoTheFirstEarlierOneSoOrderCounts) {
  // b lies 1.5 degrees from a and from c; a and c are 3 degrees apart.
  const auto a = tilted(0), b = tilted(1.5), c = tilted(3);
  const auto mesh_of = [](std::array<double, 3> p, std::array<double, 3> q, std::array<double, 3> r) {
    test::FitMeshBuilder m;
    m.triangle("A", {corner(0, 0, 0, 0, 0, p), corner(1, 0, 0, 0, 0, q), corner(0, 1, 0, 0, 0, r)});
    return m.mesh;
  };
  EXPECT_EQ(count_all(mesh_of(a, b, c)).normals, 2u);  // b joins a; c is new
  EXPECT_EQ(count_all(mesh_of(b, a, c)).normals, 1u);  // a and c both join b
}

// The normal count of a search of every earlier normal, without the grid:
// each normal, read and normalised as the compiler does, joins the first
// earlier one of its texture within two degrees.
std::size_t normals_by_search(const FitMesh& mesh) {
  struct Kept {
    float x, y, z;
    std::uint32_t key;
  };
  const auto merge = static_cast<float>(std::cos(2.0 * std::numbers::pi / 180.0));
  std::vector<Kept> kept;
  for (std::uint32_t t = 0; t < mesh.triangle_count(); ++t)
    for (int k = 0; k < 3; ++k) {
      const FitCorner& c = mesh.triangle(t)[k];
      float x = as_read(c.normal[0]), y = as_read(c.normal[1]), z = as_read(c.normal[2]);
      const float length = std::sqrt(x * x + y * y + z * z);
      x /= length;
      y /= length;
      z /= length;
      const std::uint32_t key = mesh.texture_key[mesh.texture_of[t]];
      bool joined = false;
      for (const Kept& n : kept)
        joined = joined || (n.key == key && n.x * x + n.y * y + n.z * z > merge);
      if (!joined) kept.push_back({x, y, z, key});
    }
  return kept.size();
}

// Normals scattered a few degrees about directions whose coordinates lie on
// and beside the edges of the search grid's cells (multiples of 0.04), in
// two textures: the grid finds what a search of every normal finds.
TEST(CompilerCount, NormalsFoundAsBySearchingEveryNormal) {
  std::uint32_t state = 11;
  const auto next = [&] { return (state = state * 1103515245u + 12345u) >> 8; };
  const auto spread = [&] { return (static_cast<double>(next() % 2001) - 1000.0) / 1000.0 * 0.06; };
  for (const double edge : {0.0, 0.04, 0.08, 0.12, 0.6}) {
    SCOPED_TRACE(testing::Message() << "about " << edge);
    test::FitMeshBuilder b;
    for (int t = 0; t < 150; ++t) {
      std::array<FitCorner, 3> corners;
      for (FitCorner& c : corners) {
        const double x = edge + spread(), y = -edge + spread();
        c = corner(0, 0, 0, 0, 0, {x, y, std::sqrt(std::max(0.0, 1.0 - x * x - y * y))});
      }
      b.triangle(next() % 3 == 0 ? "B" : "A", corners);
    }
    const ModelCounts counts = count_all(b.mesh);
    EXPECT_EQ(counts.normals, normals_by_search(b.mesh));
    EXPECT_GT(counts.normals, 10u);
    EXPECT_LT(counts.normals, 200u) << "the normals should merge often";
  }
}

TEST(CompilerCount, RollbackTakesBackWhatWasAdded) {
  test::FitMeshBuilder b;
  b.triangle("A", {corner(0, 0, 0, 0, 0), corner(1, 0, 0, 0, 0), corner(0, 1, 0, 0, 0)});
  b.triangle("B", {corner(5, 0, 0, 0, 0, tilted(45)), corner(6, 0, 0, 0, 0, tilted(45)),
                   corner(0, 1, 0, 0, 0, tilted(45))});
  const StudiomdlLimits limits;
  CompilerCount count(b.mesh, limits, 1.0);
  count.add_triangle(0);
  const CompilerCount::Mark mark = count.mark();
  count.add_triangle(1);
  EXPECT_EQ(count.counts().vertices, 5u);
  EXPECT_EQ(count.counts().normals, 2u);
  count.rollback(mark);
  const ModelCounts back = count.counts();
  EXPECT_EQ(back.vertices, 3u);
  EXPECT_EQ(back.normals, 1u);
  EXPECT_EQ(back.triangles, 1u);
  EXPECT_EQ(back.textures, 1u);
  // Added again after the rollback, it counts as the first time.
  count.add_triangle(1);
  EXPECT_EQ(count.counts().normals, 2u);
  EXPECT_EQ(count.counts().textures, 2u);
}

// Thousands of vertices and normals, many of them shared, added and taken
// back at random marks: the counts always equal those of counting the
// triangles kept from scratch.
TEST(CompilerCount, RollbacksAmongManyVerticesLeaveTheCountsOfWhatIsKept) {
  test::FitMeshBuilder b;
  std::uint32_t state = 11;
  const auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
  constexpr std::size_t kTriangles = 3000;
  for (std::size_t t = 0; t < kTriangles; ++t) {
    std::array<FitCorner, 3> corners;
    const double turn = static_cast<double>(next() % 400) * 0.0157;
    for (FitCorner& c : corners)
      c = corner(static_cast<double>(next() % 60), static_cast<double>(next() % 60) * 0.25,
                 static_cast<double>(next() % 4) * 100, 0, 0, {std::cos(turn), std::sin(turn), 0});
    b.triangle(next() % 3 == 0 ? "B" : "A", corners);
  }
  const StudiomdlLimits limits;
  CompilerCount count(b.mesh, limits, 1.0);
  std::vector<std::uint32_t> kept;
  std::size_t next_triangle = 0;
  for (int round = 0; round < 40; ++round) {
    const CompilerCount::Mark mark = count.mark();
    const std::size_t kept_before = kept.size();
    for (std::size_t n = 100 + next() % 200; n > 0; --n) {
      count.add_triangle(next_triangle % kTriangles);
      kept.push_back(static_cast<std::uint32_t>(next_triangle++ % kTriangles));
    }
    if (next() % 2 == 0) {
      count.rollback(mark);
      kept.resize(kept_before);
    }
    const ModelCounts expected = count_model(b.mesh, kept, limits, 1.0);
    ASSERT_EQ(count.counts().vertices, expected.vertices) << "round " << round;
    ASSERT_EQ(count.counts().normals, expected.normals) << "round " << round;
    ASSERT_EQ(count.counts().triangles, expected.triangles) << "round " << round;
  }
  EXPECT_GT(count.counts().vertices, 2000u);
  EXPECT_GT(count.counts().normals, 100u);
}

}  // namespace
}  // namespace quarvel
