#include "app/fit/repeat_move.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "support/fit_mesh_builder.hpp"

namespace quarvel {
namespace {

TEST(RepeatMove, ShiftByWholeRepeatsNearestToNone) {
  struct Case {
    double low, high;
    RepeatAxis axis;
    std::optional<double> shift;
  };
  const auto axis = [](double low, double high) {
    RepeatAxis a;
    a.low = low;
    a.high = high;
    return a;
  };
  const RepeatAxis three = axis(-1, 2), two = axis(0, 2), one = axis(0, 1);
  // A 64-pixel texture's clamp range: texels −63 to 126.
  const RepeatAxis range64 = repeat_axis(64, -63, 190);
  const std::vector<Case> cases{
      {0.2, 0.8, three, 0.0},          // already inside: not moved
      {-5.5, -4.5, three, 5.0},        // negative
      {1000.25, 1001.0, three, -999.0},  // large
      {3.0, 6.0, three, -4.0},         // exactly integral, an extent of exactly 3
      {3.5, 6.5, three, std::nullopt},  // 3 repeats, but not on whole lines
      {5.0, 7.0, two, -5.0},           // exactly 2
      {5.5, 7.5, two, std::nullopt},
      {-0.5, 1.0, two, 1.0},
      {3.0, 4.0, one, -3.0},           // exactly 1
      {3.2, 4.2, one, std::nullopt},
      {-0.0, 1.0, one, 0.0},
      {-1e-6, 1.0, one, 0.0},          // a hair outside counts as inside
      {-1e-4, 1.0, one, std::nullopt},
      {1e10, 1e10 + 1, three, std::nullopt},  // too large for whole repeats to be exact
      {0.0, 2.9, range64, std::nullopt},      // 2.97 repeats, but not where 2.9 would sit
      {0.05, 2.95, range64, -1.0},
      {3.25, 4.5, range64, -3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.low << ", " << c.high << "] into [" << c.axis.low << ", "
                                    << c.axis.high << "]");
    EXPECT_EQ(repeat_shift(c.low, c.high, c.axis), c.shift);
  }
}

TEST(RepeatMove, MovesAllCornersAlikeAndPutsHairsOnTheEdge) {
  using test::corner;
  RepeatWindow window;
  window.u.low = -1;
  window.u.high = 2;
  window.v.low = 0;
  window.v.high = 1;
  window.fits = true;
  std::vector<FitCorner> c{corner(0, 0, 0, 10.25, -3.0), corner(1, 0, 0, 11.5, -1.9999991),
                           corner(0, 1, 0, 12.999995, -2.5)};
  ASSERT_TRUE(move_into_window(c.data(), c.size(), window));
  EXPECT_EQ(c[0].u, -0.75);
  EXPECT_EQ(c[1].u, 0.5);
  EXPECT_DOUBLE_EQ(c[2].u, 1.999995);
  EXPECT_EQ(c[0].v, 0.0);
  EXPECT_EQ(c[1].v, 1.0);  // 1.0000009 after the shift: put on the edge
  EXPECT_EQ(c[2].v, 0.5);

  // −0.0 stays −0.0 when no shift is needed, so the written text stays "-0.000000".
  std::vector<FitCorner> zero{corner(0, 0, 0, -0.0, 0.5), corner(1, 0, 0, 0.5, 0.5),
                              corner(0, 1, 0, 1.0, 0.25)};
  ASSERT_TRUE(move_into_window(zero.data(), zero.size(), window));
  EXPECT_TRUE(std::signbit(zero[0].u));

  // A span the window cannot hold leaves the corners untouched.
  std::vector<FitCorner> wide{corner(0, 0, 0, 0.5, 0.5), corner(1, 0, 0, 3.75, 0.5),
                              corner(0, 1, 0, 1.0, 0.25)};
  ASSERT_FALSE(move_into_window(wide.data(), wide.size(), window));
  EXPECT_EQ(wide[1].u, 3.75);
}

}  // namespace
}  // namespace quarvel
