#include "app/fit/cut_costs.hpp"

#include <gtest/gtest.h>

#include "support/fit_mesh_builder.hpp"

namespace quarvel {
namespace {

using test::corner;

TEST(CutCosts, TheFiveTexturesWhoseCutsAddedMostInOrder) {
  test::FitMeshBuilder b;
  const std::array<FitCorner, 3> c{corner(0, 0, 0, 0, 0), corner(1, 0, 0, 0, 0),
                                   corner(0, 1, 0, 0, 0)};
  // Keys by first spelling: A, b (also spelt B), C, D, E, F, G.
  for (const char* name : {"A", "b", "B", "C", "D", "E", "F", "G"}) b.triangle(name, c);
  struct Case {
    std::vector<long long> added;
    std::string text;
  };
  const std::vector<Case> cases{
      {{0, 0, 0, 0, 0, 0, 0}, ""},
      {{3, 0, 0, 0, 0, 0, 0}, "Cuts added the most triangles to A (3)"},
      // The most first, ties in the order first met, at most five.
      {{5, 1234, 7, 7, 0, 2, 9},
       "Cuts added the most triangles to b (1,234), G (9), C (7), D (7), A (5)"},
      // A texture whose triangles fell (none are lost) is not named.
      {{-2, 1, 0, 0, 0, 0, 0}, "Cuts added the most triangles to b (1)"},
  };
  for (const Case& k : cases) EXPECT_EQ(costliest_textures(b.mesh, k.added), k.text);
}

}  // namespace
}  // namespace quarvel
